/*
 * Implements a blocking loopback TCP client for tests. The constructor connects or throws, and
 * write loops until every byte is sent. read collects up to a count of bytes before a deadline,
 * and closedByServer drains input until the peer closes or the deadline passes. close may be
 * called more than once and also runs in the destructor.
 */
#include "tcp_test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace rcterm::sim::test {

using Clock = std::chrono::steady_clock;

TcpTestClient::TcpTestClient(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed socket call also lands here. errno is copied before close so the message reports
    // the original failure.
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address)) {
        const std::string reason = std::strerror(errno);
        close();
        throw std::runtime_error("cannot connect to port " + std::to_string(port) + ": " + reason);
    }
}

TcpTestClient::~TcpTestClient() {
    close();
}

void TcpTestClient::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void TcpTestClient::write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes sending to a closed peer return an error instead of raising SIGPIPE.
        // Partial sends and EINTR go round the loop again.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR) {
            throw std::runtime_error(std::string("send failed: ") + std::strerror(errno));
        }
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

std::vector<std::uint8_t> TcpTestClient::read(std::size_t count,
                                              std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> out;
    const auto end = Clock::now() + timeout;
    while (out.size() < count) {
        // The time left is recomputed on each pass, so timeout bounds the whole read and not each
        // poll.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        std::uint8_t buffer[4096];
        // recv asks for no more than the bytes still missing, and a return of zero means the
        // server has closed.
        const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - out.size()), 0);
        if (n <= 0) {
            break;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

bool TcpTestClient::closedByServer(std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        std::uint8_t buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // Received data is thrown away, and EINTR keeps waiting; only end of stream or another
        // error counts as closed.
        if (n == 0 || (n < 0 && errno != EINTR)) {
            return true;
        }
    }
}

}  // namespace rcterm::sim::test
