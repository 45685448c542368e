/*
 * Resolves host and port with getaddrinfo and tries each returned address in order with a
 * non-blocking connect, all attempts sharing one deadline taken from timeout. ConnectOne waits
 * with poll until the socket is writable, then reads SO_ERROR to learn whether the connect
 * succeeded, and turns Nagle off on success. The first socket that connects is returned; otherwise
 * the last attempt's error is turned into text.
 */
#include "platform/tcp_connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

namespace rcterm {

namespace {

using Clock = std::chrono::steady_clock;

std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

// One connect to one resolved address; the socket, or -1 with errno-style error set.
int ConnectOne(const addrinfo& address, Clock::time_point deadline, int& error) {
    // Non-blocking from the start, so connect returns EINPROGRESS instead of blocking past the
    // deadline; close-on-exec keeps the socket out of child processes.
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address.ai_protocol);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            error = errno;
            ::close(fd);
            return -1;
        }
        for (;;) {
            // The cast truncates, so less than a millisecond left counts as none and ends this
            // address with ETIMEDOUT.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                error = ETIMEDOUT;
                ::close(fd);
                return -1;
            }
            pollfd entry{fd, POLLOUT, 0};
            const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
            // An interrupted poll loops back and recomputes the time left; a poll that returns 0
            // also loops back, and the next pass then finds the deadline passed.
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready > 0) {
                break;
            }
            if (ready < 0) {
                error = errno;
                ::close(fd);
                return -1;
            }
        }
        int result = 0;
        socklen_t length = sizeof result;
        // Writability only says the attempt ended; SO_ERROR tells whether it succeeded (for
        // example ECONNREFUSED). If getsockopt itself fails, errno is reported.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0 || result != 0) {
            error = result != 0 ? result : errno;
            ::close(fd);
            return -1;
        }
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

}  // namespace

int ConnectTcp(const std::string& host, const std::string& port, std::chrono::milliseconds timeout,
               std::string& reason) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port must be numeric, so no service-name lookup is made.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int status = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); status != 0) {
        // EAI_SYSTEM puts the real cause in errno; every other code has its own text from
        // gai_strerror.
        reason = status == EAI_SYSTEM ? SystemReason(errno) : ::gai_strerror(status);
        return -1;
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    // One deadline for all addresses: with a 3000 ms timeout and 2500 ms spent on the first
    // address, the second gets 500 ms.
    const auto deadline = Clock::now() + timeout;
    // Stays EHOSTUNREACH only if no attempt runs; each failed attempt overwrites it, so the reason
    // given is the last address's.
    int error = EHOSTUNREACH;
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        const int fd = ConnectOne(*address, deadline, error);
        if (fd >= 0) {
            return fd;
        }
    }
    reason = SystemReason(error);
    return -1;
}

}  // namespace rcterm
