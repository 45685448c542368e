#include "platform/cancellable_descriptor.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

namespace rcterm {

namespace {

using std::chrono::milliseconds;

// How often a drain looks whether the bytes have left: about one byte time at 9600 baud.
constexpr milliseconds kDrainStep{1};

// Milliseconds left until deadline, rounded up, for poll().
int RemainingMs(CancellableDescriptor::Clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<milliseconds>(deadline - CancellableDescriptor::Clock::now()).count();
    // A deadline far away (a wait without limit) is waited for in slices that poll() takes.
    return static_cast<int>(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
}

}  // namespace

CancellableDescriptor::CancellableDescriptor(int fd) : fd_(fd) {}

CancellableDescriptor::~CancellableDescriptor() {
    Close();
}

CancellableDescriptor::Lease::Lease(CancellableDescriptor& owner) : owner_(owner) {
    const std::lock_guard lock(owner_.mutex_);
    fd_ = owner_.fd_;
    if (fd_ >= 0) {
        ++owner_.users_;
    }
}

CancellableDescriptor::Lease::~Lease() {
    if (fd_ < 0) {
        return;
    }
    const std::lock_guard lock(owner_.mutex_);
    if (--owner_.users_ == 0) {
        owner_.idle_.notify_all();
    }
}

bool CancellableDescriptor::IsOpen() const {
    const std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

CancellableDescriptor::Wait CancellableDescriptor::WaitReady(int fd, short events,
                                                             Clock::time_point deadline) const {
    for (;;) {
        const int timeout = RemainingMs(deadline);
        if (timeout == 0) {
            return Wait::TimedOut;
        }
        std::array<pollfd, 2> entries{pollfd{cancel_.ReadFd(), POLLIN, 0}, pollfd{fd, events, 0}};
        const nfds_t count = fd >= 0 ? 2 : 1;
        const int result = ::poll(entries.data(), count, timeout);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result < 0) {
            return Wait::Failed;
        }
        // A cancel wins over data that is waiting: the caller must stop at once.
        if (entries[0].revents != 0) {
            return Wait::Cancelled;
        }
        if (result == 0) {
            continue;  // poll rounds to whole milliseconds: let the deadline decide
        }
        // A hang-up without data means the device is gone; reading would only spin.
        if ((entries[1].revents & events) == 0) {
            return Wait::Failed;
        }
        return Wait::Ready;
    }
}

bool CancellableDescriptor::CancelRequested() const {
    pollfd entry{cancel_.ReadFd(), POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

std::size_t CancellableDescriptor::DrainOutput(int fd, Clock::time_point deadline) const {
    // tcdrain() has no time-out: a stuck adapter would hold the line, and every purge, for ever.
    for (;;) {
        int queued = 0;
        if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) {
            return 0;  // a driver that cannot tell is taken as drained
        }
        const auto step = std::min(deadline, Clock::now() + kDrainStep);
        const Wait wait = WaitReady(-1, 0, step);
        if (wait != Wait::TimedOut || Clock::now() >= deadline) {
            tcflush(fd, TCOFLUSH);
            return static_cast<std::size_t>(queued);
        }
    }
}

void CancellableDescriptor::CancelTransfers() {
    cancel_.Signal();
}

void CancellableDescriptor::AllowTransfers() {
    cancel_.Clear();
}

void CancellableDescriptor::Close() {
    std::unique_lock lock(mutex_);
    const int fd = fd_;
    if (fd < 0) {
        return;
    }
    fd_ = -1;  // no new call gets the descriptor
    // Every wait of a call watches the cancel pipe, so the calls still running end at once.
    cancel_.Signal();
    idle_.wait(lock, [this] { return users_ == 0; });
    ::close(fd);
    cancel_.Clear();
}

}  // namespace rcterm
