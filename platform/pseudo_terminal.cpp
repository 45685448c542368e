/*
 * Wraps a POSIX pseudo-terminal pair. Open creates the master, unlocks and opens the slave, makes
 * both raw and adds a non-blocking wake-up pipe, while Close releases all four descriptors
 * whatever state they are in. Read and Write work on the non-blocking master, retry on interrupts
 * and return 0 when the call would block. Wait polls the master together with the pipe's read end,
 * so a Wake from another thread ends a wait early. Failures throw std::runtime_error with the
 * system's error text.
 */
#include "platform/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace rcterm {

namespace {

std::runtime_error SystemFailure(const std::string& what) {
    return std::runtime_error("pseudo-terminal: " + what + ": " + std::strerror(errno));
}

// Resetting to -1 lets Close run any number of times, for example from the destructor after an
// explicit Close, or from Open's failure path.
void CloseDescriptor(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

void MakeRaw(int fd, const std::string& what) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        throw SystemFailure("cannot read the line settings of " + what);
    }
    cfmakeraw(&settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        throw SystemFailure("cannot set the line settings of " + what);
    }
}

}  // namespace

PseudoTerminal::~PseudoTerminal() {
    Close();
}

void PseudoTerminal::Open() {
    // Closing first means a second Open replaces the earlier pair instead of leaking its
    // descriptors.
    Close();
    try {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0) {
            throw SystemFailure("posix_openpt failed");
        }
        // The slave cannot be opened until its permissions are granted and it is unlocked.
        if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
            throw SystemFailure("cannot unlock the slave");
        }
        char name[128] = {};
        if (ptsname_r(master_, name, sizeof name) != 0) {
            throw SystemFailure("cannot name the slave");
        }
        slavePath_ = name;
        // Non-blocking, so Read and Write return 0 instead of stalling the caller.
        const int flags = fcntl(master_, F_GETFL);
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
            throw SystemFailure("cannot make the master non-blocking");
        }
        // A client that opens the slave inherits its line settings, so they start raw: no echo
        // of our replies back to us, no line editing, no translation of CR and LF.
        MakeRaw(master_, "the master");
        slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (slave_ < 0) {
            throw SystemFailure("cannot open " + slavePath_);
        }
        MakeRaw(slave_, slavePath_);
        // Data written to this pipe makes the poll in Wait return, which is how Wake interrupts a
        // blocked waiter.
        int wake[2] = {-1, -1};
        if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
            throw SystemFailure("cannot create the wake-up pipe");
        }
        wakeRead_ = wake[0];
        wakeWrite_ = wake[1];
    } catch (...) {
        // Releases whatever was opened before the failure and leaves every descriptor at -1 before
        // rethrowing.
        Close();
        throw;
    }
}

void PseudoTerminal::Close() {
    CloseDescriptor(wakeRead_);
    CloseDescriptor(wakeWrite_);
    CloseDescriptor(slave_);
    CloseDescriptor(master_);
    slavePath_.clear();
}

std::size_t PseudoTerminal::Read(std::uint8_t* buffer, std::size_t count) {
    for (;;) {
        const ssize_t n = ::read(master_, buffer, count);
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return 0;
        }
        throw SystemFailure("read from the master failed");
    }
}

std::size_t PseudoTerminal::Write(const std::uint8_t* buffer, std::size_t count) {
    for (;;) {
        const ssize_t n = ::write(master_, buffer, count);
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return 0;
        }
        throw SystemFailure("write to the master failed");
    }
}

PseudoTerminal::WaitResult PseudoTerminal::Wait(bool wantWritable,
                                                std::optional<std::chrono::nanoseconds> timeout) {
    pollfd fds[2] = {};
    fds[0].fd = master_;
    fds[0].events = static_cast<short>(POLLIN | (wantWritable ? POLLOUT : 0));
    fds[1].fd = wakeRead_;
    fds[1].events = POLLIN;
    timespec limit{};
    if (timeout) {
        // A negative timeout is clamped to 0, so the poll returns at once. For 1.5 s,
        // 1'500'000'000 ns splits into tv_sec 1 and tv_nsec 500'000'000.
        const auto ns = std::max<std::int64_t>(0, timeout->count());
        limit.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        limit.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    }
    // ppoll for its nanosecond timeout: the wire pacing sleeps well below a millisecond.
    const int ready = ppoll(fds, 2, timeout ? &limit : nullptr, nullptr);
    WaitResult result;
    if (ready < 0) {
        // An interrupted wait returns all flags false, and the caller simply waits again.
        if (errno == EINTR) {
            return result;
        }
        throw SystemFailure("waiting on the master failed");
    }
    // Error and hang-up events also count as readable, so a waiter is not left sleeping on them.
    result.readable = (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
    result.writable = (fds[0].revents & POLLOUT) != 0;
    if ((fds[1].revents & POLLIN) != 0) {
        std::uint8_t drain[64];
        // The pipe is non-blocking, so this loop stops once it is empty; several Wake calls made
        // before the wait fold into one woken result.
        while (::read(wakeRead_, drain, sizeof drain) > 0) {
        }
        result.woken = true;
    }
    return result;
}

void PseudoTerminal::Wake() {
    const std::uint8_t one = 1;
    // A full pipe already holds a pending wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &one, 1);
}

}  // namespace rcterm
