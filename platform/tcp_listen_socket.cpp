/*
 * Holds one listening TCP socket. Listen resolves host and port for binding, binds and listens on
 * the first address that accepts them, and records the numeric address and port actually bound.
 * Accept hands out non-blocking client sockets with Nagle off. Close releases the socket and
 * clears the recorded address. Listen and the destructor both call Close, so a second Listen drops
 * the first socket.
 */
#include "platform/tcp_listen_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace rcterm {

namespace {

// The numeric text of a socket address and its port.
std::pair<std::string, std::uint16_t> NumericAddress(const sockaddr_storage& address) {
    // Big enough for either family's text; an IPv6 address is wrapped in brackets, the way one is
    // written before a port.
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        return {std::string("[") + text + "]", ntohs(in6.sin6_port)};
    }
    // Any family other than AF_INET6 is read as IPv4.
    const auto& in4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &in4.sin_addr, text, sizeof text);
    return {text, ntohs(in4.sin_port)};
}

}  // namespace

TcpListenSocket::~TcpListenSocket() {
    Close();
}

void TcpListenSocket::Listen(const std::string& host, std::uint16_t port) {
    // Closing first means a Listen that throws leaves no earlier socket open and host_ and port_
    // cleared.
    Close();
    const std::string where = host + " port " + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        status != 0) {
        throw std::runtime_error("cannot listen on " + where + ": " + gai_strerror(status));
    }
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
    // Replaced by each failure's text, so the exception gives why the last address failed; "no
    // address" remains only if no entry was tried.
    std::string reason = "no address";
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        const int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                entry->ai_protocol);
        if (fd < 0) {
            reason = std::strerror(errno);
            continue;
        }
        // A restarted simulator may take its port again at once, despite old connections.
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // A backlog of 4 lets only a few pending connections wait for Accept.
        if (::bind(fd, entry->ai_addr, entry->ai_addrlen) != 0 || ::listen(fd, 4) != 0) {
            reason = std::strerror(errno);
            ::close(fd);
            continue;
        }
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        // The address is read back from the socket rather than taken from the request, so asking
        // for port 0 records the port the kernel assigned.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
            reason = std::strerror(errno);
            ::close(fd);
            continue;
        }
        fd_ = fd;
        std::tie(host_, port_) = NumericAddress(bound);
        return;
    }
    // Every address failed: the exception names the requested host and port and the last reason.
    throw std::runtime_error("cannot listen on " + where + ": " + reason);
}

void TcpListenSocket::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    host_.clear();
    port_ = 0;
}

int TcpListenSocket::Accept() {
    for (;;) {
        // The listening socket is non-blocking, so with no pending connection accept4 fails with
        // EAGAIN and -1 is returned rather than waiting; only EINTR retries. Without a socket, fd_
        // is -1 and the call fails the same way.
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            // Replies are small and wanted at once; Nagle would hold them for the next ACK.
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return fd;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

}  // namespace rcterm
