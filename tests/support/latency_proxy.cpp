/*
 * Listens on a loopback port chosen by the kernel and forwards each accepted connection to
 * targetPort, holding every chunk in each direction for oneWay plus a random jitter. One
 * background thread serves one connection at a time: Run waits for a client, and Relay holds that
 * client until either side closes or stopping is set. The destructor sets stopping and writes a
 * byte to a self-pipe to wake any poll, then joins the thread. The generator has a fixed seed, so
 * the jitter repeats from run to run.
 */
#include "support/latency_proxy.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace rcterm::test {

namespace {

using Clock = std::chrono::steady_clock;

struct Piece {
    Clock::time_point due;
    std::vector<std::uint8_t> bytes;
};

// One direction: what was read from one side, each piece held until it is due at the other.
struct Direction {
    int from = -1;
    int to = -1;
    std::deque<Piece> queue;
    // Due time of the last queued piece, so a later piece is never due before an earlier one.
    Clock::time_point lastDue{};
};

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

}  // namespace

struct LatencyProxy::Impl {
    int listener = -1;
    int port = 0;
    int targetPort = 0;
    std::chrono::milliseconds oneWay;
    std::chrono::milliseconds jitter;
    int wake[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    std::thread thread;
    std::mt19937 random{2217};

    void Run();
    void Relay(int client);
};

void LatencyProxy::Impl::Run() {
    while (!stopping) {
        pollfd entries[2] = {{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
        // The wake byte is never read, so once it is written every later poll returns at once and
        // the loop ends on stopping; a failed poll simply retries.
        if (::poll(entries, 2, -1) < 0 || entries[0].revents != 0) {
            continue;
        }
        // A second client waits in the backlog of 4 until the current relay ends.
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            Relay(client);
        }
    }
}

void LatencyProxy::Impl::Relay(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in target = Loopback(targetPort);
    if (server < 0 ||
        ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        ::close(client);
        if (server >= 0) {
            ::close(server);
        }
        return;
    }
    // With a jitter of 5 ms, the offset is drawn from -5 to 5 inclusive.
    std::uniform_int_distribution<int> spread(static_cast<int>(-jitter.count()),
                                              static_cast<int>(jitter.count()));
    // Index 0 carries client to server and index 1 carries server to client, matching poll entries
    // 1 and 2.
    Direction directions[2] = {{client, server, {}, {}}, {server, client, {}, {}}};
    bool open = true;
    while (open && !stopping) {
        // Polls until the earliest due piece in either queue, rounded up to whole milliseconds; a
        // piece due in 2.3 ms gives a 3 ms timeout. With nothing queued, it blocks until data
        // arrives or a wake-up comes.
        int timeout = -1;
        const auto now = Clock::now();
        for (const Direction& d : directions) {
            if (!d.queue.empty()) {
                const auto wait =
                    std::chrono::ceil<std::chrono::milliseconds>(d.queue.front().due - now);
                const int ms = static_cast<int>(std::max<long long>(0, wait.count()));
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
        }
        pollfd entries[3] = {{wake[0], POLLIN, 0}, {client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(entries, 3, timeout) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2 && open; ++i) {
            Direction& d = directions[i];
            if ((entries[1 + i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                std::vector<std::uint8_t> bytes(4096);
                const ssize_t n = ::read(d.from, bytes.data(), bytes.size());
                // A read of 0 or an error ends the relay at once, and any pieces still queued are
                // dropped.
                if (n <= 0) {
                    open = false;
                    break;
                }
                bytes.resize(static_cast<std::size_t>(n));
                // Pieces keep their order, as one TCP stream does, whatever their jitter.
                const auto due = std::max(
                    Clock::now() + oneWay + std::chrono::milliseconds(spread(random)), d.lastDue);
                d.lastDue = due;
                d.queue.push_back({due, std::move(bytes)});
            }
            while (!d.queue.empty() && d.queue.front().due <= Clock::now()) {
                const auto& bytes = d.queue.front().bytes;
                // A partial send ends the relay rather than resending the rest.
                if (::send(d.to, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
                    static_cast<ssize_t>(bytes.size())) {
                    open = false;
                    break;
                }
                d.queue.pop_front();
            }
        }
    }
    ::close(client);
    ::close(server);
}

LatencyProxy::LatencyProxy(int targetPort, std::chrono::milliseconds oneWay,
                           std::chrono::milliseconds jitter)
    : impl_(std::make_unique<Impl>()) {
    impl_->targetPort = targetPort;
    impl_->oneWay = oneWay;
    impl_->jitter = jitter;
    impl_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back into
    // address.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (impl_->listener < 0 ||
        ::bind(impl_->listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(impl_->listener, 4) != 0 ||
        ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(impl_->wake, O_CLOEXEC) != 0) {
        throw std::runtime_error("the latency proxy cannot listen");
    }
    impl_->port = ntohs(address.sin_port);
    impl_->thread = std::thread([this] { impl_->Run(); });
}

LatencyProxy::~LatencyProxy() {
    impl_->stopping = true;
    const char byte = 0;
    // The byte wakes whichever poll the thread is in; the write's result is not needed, since
    // stopping is already set.
    [[maybe_unused]] const ssize_t written = ::write(impl_->wake[1], &byte, 1);
    impl_->thread.join();
    ::close(impl_->listener);
    ::close(impl_->wake[0]);
    ::close(impl_->wake[1]);
}

int LatencyProxy::Port() const {
    return impl_->port;
}

}  // namespace rcterm::test
