#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "link/link_timeouts.h"
#include "platform/serial_custom_baud.h"
#include "platform/wake_pipe.h"

namespace rcterm {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPowerPulse{1000};
// How often a write looks whether its bytes have left: about one byte time at 9600 baud.
constexpr milliseconds kDrainStep{1};

void LowerModemLines(int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);  // a pseudo-terminal has no modem lines and refuses: harmless
}

bool StandardSpeed(int baudRate, speed_t& speed) {
    switch (baudRate) {
        case 9600:
            speed = B9600;
            return true;
        case 19200:
            speed = B19200;
            return true;
        case 38400:
            speed = B38400;
            return true;
        case 57600:
            speed = B57600;
            return true;
        case 115200:
            speed = B115200;
            return true;
        default:
            return false;
    }
}

// Milliseconds left until deadline, rounded up, for poll().
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

enum class Wait { Ready, TimedOut, Cancelled, Failed };

// Waits until fd is ready for events, the deadline passes or cancelFd becomes readable; a
// negative fd waits for the deadline or the cancel only.
Wait WaitReady(int fd, short events, int cancelFd, Clock::time_point deadline) {
    for (;;) {
        const int timeout = RemainingMs(deadline);
        if (timeout == 0) {
            return Wait::TimedOut;
        }
        std::array<pollfd, 2> entries{pollfd{cancelFd, POLLIN, 0}, pollfd{fd, events, 0}};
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

}  // namespace

// The open device: its descriptor, which never leaves this file, and what the calls on it share.
struct SerialPort::Line {
    explicit Line(int descriptor) : fd(descriptor) {}

    // Lends the descriptor to one call; fd() is -1 when the port is closed.
    class Lease {
      public:
        explicit Lease(Line& line) : line_(line) {
            const std::lock_guard lock(line_.fdMutex);
            fd_ = line_.fd;
            if (fd_ >= 0) {
                ++line_.users;
            }
        }
        ~Lease() {
            if (fd_ < 0) {
                return;
            }
            const std::lock_guard lock(line_.fdMutex);
            if (--line_.users == 0) {
                line_.fdIdle.notify_all();
            }
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        int fd() const { return fd_; }

      private:
        Line& line_;
        int fd_ = -1;
    };

    // One platform read: ends when count bytes arrived, after a gap longer than the link's read
    // interval between two bytes, when its total read time has passed, or when cancelled.
    Transfer ReadOnce(int descriptor, std::uint8_t* buffer, std::size_t count);

    // Waits until the written bytes have left the driver, the deadline passes or a cancel
    // comes; what is still queued then is dropped. Returns how many bytes were dropped.
    std::size_t DrainOutput(int descriptor, Clock::time_point deadline);

    bool CancelRequested() const;

    // The descriptor and how many calls use it: Close() waits until none does, so a call on
    // another thread never touches a descriptor number that the system has given out again.
    mutable std::mutex fdMutex;
    std::condition_variable fdIdle;
    int fd;
    int users = 0;
    // Readable while transfers are cancelled; every wait of a call watches it with the line.
    WakePipe cancel;
    // Held by a write until its bytes have left, and by a purge: so a purge never cuts a frame.
    std::mutex lineMutex;
};

std::unique_ptr<SerialPort> SerialPort::OpenAttempt(const std::string& devicePath,
                                                    std::string* reason) {
    const auto fail = [reason](const std::string& text) -> std::unique_ptr<SerialPort> {
        if (reason != nullptr) {
            *reason = text;
        }
        return nullptr;
    };
    const auto systemReason = [](int error) { return std::generic_category().message(error); };
    if (devicePath.empty()) {
        return fail(systemReason(ENOENT));
    }
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fail(systemReason(errno));
    }
    // The kernel has just raised DTR, the amplifier's power-on line: lower it before anything
    // else, even on a port that turns out to be busy (its owner keeps the lines low as well).
    LowerModemLines(fd);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return fail(systemReason(EBUSY));  // another program holds the port
    }
    if (!isatty(fd)) {
        ::close(fd);
        return fail("not a serial device");
    }
    ioctl(fd, TIOCEXCL);
    try {
        return std::unique_ptr<SerialPort>(new SerialPort(std::make_unique<Line>(fd)));
    } catch (const std::runtime_error&) {
        ::close(fd);  // no cancel pipe: the process is out of descriptors
        return fail(systemReason(EMFILE));
    }
}

SerialPort::SerialPort(std::unique_ptr<Line> line) : line_(std::move(line)) {}

SerialPort::~SerialPort() {
    Close();
}

void SerialPort::Configure(int baudRate) {
    const Line::Lease lease(*line_);
    const int fd = lease.fd();
    if (fd < 0) {
        return;
    }
    PurgeLink(kNoLocation);
    termios settings{};
    tcgetattr(fd, &settings);
    cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    // Reads are timed with poll(); the driver returns whatever is there.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    speed_t speed = B0;
    const bool standard = StandardSpeed(baudRate, speed);
    if (standard) {
        cfsetispeed(&settings, speed);
        cfsetospeed(&settings, speed);
    }
    tcsetattr(fd, TCSANOW, &settings);
    if (!standard) {
        SetCustomBaudRate(fd, baudRate);
    }
    // Leaving a zero baud rate makes some drivers raise the lines again.
    LowerModemLines(fd);
}

bool SerialPort::IsOpen() const {
    const std::lock_guard lock(line_->fdMutex);
    return line_->fd >= 0;
}

bool SerialPort::Line::CancelRequested() const {
    pollfd entry{cancel.ReadFd(), POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

Transfer SerialPort::Line::ReadOnce(int descriptor, std::uint8_t* buffer, std::size_t count) {
    const auto start = Clock::now();
    const auto totalDeadline = start + kLinkTimeouts.ReadTotal(count);
    Clock::time_point lastByte{};
    std::size_t received = 0;
    while (received < count) {
        auto deadline = totalDeadline;
        if (received > 0 && lastByte + kLinkTimeouts.readInterval < deadline) {
            deadline = lastByte + kLinkTimeouts.readInterval;
        }
        const Wait ready = WaitReady(descriptor, POLLIN, cancel.ReadFd(), deadline);
        if (ready == Wait::TimedOut || ready == Wait::Cancelled) {
            break;
        }
        if (ready == Wait::Failed) {
            return {received, kStatusIoError};
        }
        const ssize_t n = ::read(descriptor, buffer + received, count - received);
        if (n > 0) {
            received += static_cast<std::size_t>(n);
            lastByte = Clock::now();
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        } else {
            return {received, kStatusIoError};  // a read error, or end of file on a hung-up line
        }
    }
    return {received, kStatusOk};
}

Transfer SerialPort::LinkRead(std::uint8_t* buffer, std::size_t count, int) {
    const Line::Lease lease(*line_);
    if (lease.fd() < 0) {
        return {0, kStatusIoError};
    }
    Transfer total;
    while (total.count < count) {
        const Transfer step =
            line_->ReadOnce(lease.fd(), buffer + total.count, count - total.count);
        total.count += step.count;
        total.status = step.status;
        if (step.count == 0) {
            break;
        }
    }
    return total;
}

Transfer SerialPort::LinkWrite(const std::uint8_t* buffer, std::size_t count, int) {
    const Line::Lease lease(*line_);
    const int fd = lease.fd();
    if (fd < 0) {
        return {0, kStatusIoError};
    }
    const std::lock_guard lock(line_->lineMutex);
    const auto deadline = Clock::now() + kLinkTimeouts.WriteTotal(count);
    Transfer result;
    while (result.count < count && !line_->CancelRequested()) {
        const ssize_t n = ::write(fd, buffer + result.count, count - result.count);
        if (n > 0) {
            result.count += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            const Wait ready = WaitReady(fd, POLLOUT, line_->cancel.ReadFd(), deadline);
            if (ready == Wait::Ready) {
                continue;
            }
            result.status = ready == Wait::Failed ? kStatusIoError : kStatusOk;
            break;
        }
        result.status = kStatusIoError;
        break;
    }
    if (result.count == count) {
        // The frame leaves the line before anyone may purge: a purge can never cut it.
        result.count -= line_->DrainOutput(fd, deadline);
    } else {
        // A timed-out or cancelled write must not dribble the rest of its frame out later.
        tcflush(fd, TCOFLUSH);
    }
    return result;
}

std::size_t SerialPort::Line::DrainOutput(int descriptor, Clock::time_point deadline) {
    // tcdrain() has no time-out: a stuck adapter would hold the line, and every purge, for ever.
    for (;;) {
        int queued = 0;
        if (ioctl(descriptor, TIOCOUTQ, &queued) != 0 || queued <= 0) {
            return 0;  // a driver that cannot tell is taken as drained
        }
        const auto step = std::min(deadline, Clock::now() + kDrainStep);
        const Wait wait = WaitReady(-1, 0, cancel.ReadFd(), step);
        if (wait != Wait::TimedOut || Clock::now() >= deadline) {
            tcflush(descriptor, TCOFLUSH);
            return static_cast<std::size_t>(queued);
        }
    }
}

void SerialPort::PurgeLink(int) {
    const Line::Lease lease(*line_);
    if (lease.fd() < 0) {
        return;
    }
    const std::lock_guard lock(line_->lineMutex);
    // Writes drain before they let go of the line, so only input can be waiting here.
    tcflush(lease.fd(), TCIFLUSH);
}

void SerialPort::PulseDtr() {
    const Line::Lease lease(*line_);
    const int fd = lease.fd();
    if (fd < 0) {
        return;
    }
    int dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIS, &dtr);
    // A cancel ends the pulse early; the line is lowered all the same.
    WaitReady(-1, 0, line_->cancel.ReadFd(), Clock::now() + kPowerPulse);
    ioctl(fd, TIOCMBIC, &dtr);
}

void SerialPort::CancelTransfers() {
    line_->cancel.Signal();
}

void SerialPort::AllowTransfers() {
    line_->cancel.Clear();
}

void SerialPort::Close() {
    std::unique_lock lock(line_->fdMutex);
    const int fd = line_->fd;
    if (fd < 0) {
        return;
    }
    line_->fd = -1;  // no new call gets the descriptor
    // Every wait of a call watches the cancel pipe, so the calls still running end at once.
    line_->cancel.Signal();
    line_->fdIdle.wait(lock, [this] { return line_->users == 0; });
    ::close(fd);
    line_->cancel.Clear();
}

}  // namespace rcterm
