/*
 * Wraps read, write, send and poll on descriptors into results that keep bytes moved, an end of
 * stream and a failure apart. Each call is retried while a signal interrupts it. EAGAIN and
 * EWOULDBLOCK come back as zero bytes with no error, so callers wait with WaitDescriptors and try
 * again.
 */
#include "platform/descriptor_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace rcterm {

namespace {

// A result of 0, or EAGAIN or EWOULDBLOCK, leaves count 0 and error empty; only other failures
// fill error.
IoResult Outcome(ssize_t result) {
    IoResult outcome;
    if (result > 0) {
        outcome.count = static_cast<std::size_t>(result);
    } else if (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        outcome.error = std::strerror(errno);
    }
    return outcome;
}

template <typename Call>
ssize_t Retried(Call call) {
    ssize_t result = 0;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace

IoResult ReadSome(int fd, std::uint8_t* buffer, std::size_t size) {
    const ssize_t result = Retried([&] { return ::read(fd, buffer, size); });
    IoResult outcome = Outcome(result);
    // A zero read counts as the peer's end only when something was asked for; a size-0 read also
    // returns 0.
    outcome.ended = result == 0 && size > 0;
    return outcome;
}

IoResult WriteSome(int fd, const std::uint8_t* bytes, std::size_t count) {
    return Outcome(Retried([&] { return ::write(fd, bytes, count); }));
}

IoResult SendSome(int fd, const std::uint8_t* bytes, std::size_t count) {
    return Outcome(Retried([&] { return ::send(fd, bytes, count, MSG_NOSIGNAL); }));
}

void CloseDescriptor(int fd) {
    if (fd >= 0) {
        ::close(fd);
    }
}

void WaitDescriptors(std::vector<WaitEntry>& entries,
                     std::optional<std::chrono::milliseconds> timeout) {
    std::vector<pollfd> polled(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        polled[i].fd = entries[i].fd;
        polled[i].events = static_cast<short>((entries[i].wantRead ? POLLIN : 0) |
                                              (entries[i].wantWrite ? POLLOUT : 0));
    }
    // A timeout of 1500 ms passes 1500; no timeout passes -1, which waits without limit. Negative
    // fds are left to poll, which skips them.
    const int limit = timeout ? static_cast<int>(timeout->count()) : -1;
    int ready = 0;
    do {
        ready = ::poll(polled.data(), polled.size(), limit);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        throw std::runtime_error(std::string("cannot wait for the connection: ") +
                                 std::strerror(errno));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const short seen = polled[i].revents;
        entries[i].hungUp = (seen & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        // A hang-up or error marks the entry readable when it wanted reads, so the following
        // ReadSome meets the end or the error. POLLERR also marks it writable.
        entries[i].readable = entries[i].wantRead && ((seen & POLLIN) != 0 || entries[i].hungUp);
        entries[i].writable = entries[i].wantWrite && (seen & (POLLOUT | POLLERR)) != 0;
    }
}

}  // namespace rcterm
