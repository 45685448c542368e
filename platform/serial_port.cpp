#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "link/link_timeouts.h"
#include "platform/cancellable_descriptor.h"
#include "platform/serial_custom_baud.h"
#include "platform/tty_open.h"

namespace rcterm {

namespace {

using Clock = CancellableDescriptor::Clock;

// The longest a read waits for more of its bytes before it looks at the line again.
constexpr auto kLongestGather = std::chrono::milliseconds(10);

// How long count bytes take on the wire at baudRate (a start bit, 8 data bits, a stop bit).
Clock::duration WireTime(std::size_t count, int baudRate) {
    if (baudRate <= 0) {
        return Clock::duration::zero();
    }
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::microseconds(static_cast<long long>(count) * 10 * 1'000'000 / baudRate));
}
using Wait = CancellableDescriptor::Wait;
using std::chrono::milliseconds;

constexpr milliseconds kPowerPulse{1000};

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

}  // namespace

// The open device: its descriptor, which never leaves this file, and what the calls on it share.
struct SerialPort::Line {
    using Lease = CancellableDescriptor::Lease;

    explicit Line(int fd) : descriptor(fd) {}

    // One platform read: ends when count bytes arrived, after a gap longer than the link's read
    // interval between two bytes, when its total read time has passed, or when cancelled.
    Transfer ReadOnce(int fd, std::uint8_t* buffer, std::size_t count);

    CancellableDescriptor descriptor;
    std::atomic<int> baudRate{0};  // as configured; 0 before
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
    const int fd = OpenTtyExclusive(devicePath, reason);
    if (fd < 0) {
        return nullptr;
    }
    try {
        return std::unique_ptr<SerialPort>(new SerialPort(std::make_unique<Line>(fd)));
    } catch (const std::runtime_error&) {
        ::close(fd);  // no cancel pipe: the process is out of descriptors
        return fail(std::generic_category().message(EMFILE));
    }
}

SerialPort::SerialPort(std::unique_ptr<Line> line) : line_(std::move(line)) {}

SerialPort::~SerialPort() {
    Close();
}

void SerialPort::Configure(int baudRate) {
    const Line::Lease lease(line_->descriptor);
    const int fd = lease.fd();
    if (fd < 0) {
        return;
    }
    PurgeLink(kNoLocation);
    line_->baudRate = baudRate;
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
    return line_->descriptor.IsOpen();
}

Transfer SerialPort::Line::ReadOnce(int fd, std::uint8_t* buffer, std::size_t count) {
    const auto start = Clock::now();
    const auto totalDeadline = start + kLinkTimeouts.ReadTotal(count);
    Clock::time_point lastByte{};
    std::size_t received = 0;
    while (received < count) {
        auto deadline = totalDeadline;
        if (received > 0 && lastByte + kLinkTimeouts.readInterval < deadline) {
            deadline = lastByte + kLinkTimeouts.readInterval;
        }
        const Wait ready = descriptor.WaitReady(fd, POLLIN, deadline);
        if (ready == Wait::TimedOut || ready == Wait::Cancelled) {
            break;
        }
        if (ready == Wait::Failed) {
            return {received, kStatusIoError};
        }
        const ssize_t n = ::read(fd, buffer + received, count - received);
        if (n > 0) {
            received += static_cast<std::size_t>(n);
            lastByte = Clock::now();
            // The rest cannot come faster than the wire carries it: waiting for that, instead of
            // waking for each few bytes the driver hands over, keeps a poll's cost near nothing.
            // The wait ends before the read's own time-outs would.
            if (received < count) {
                const auto gather = std::min<Clock::duration>(
                    WireTime(count - received, baudRate.load()), kLongestGather);
                const auto until = std::min(
                    {lastByte + gather, lastByte + kLinkTimeouts.readInterval, totalDeadline});
                if (descriptor.WaitReady(-1, 0, until) == Wait::Cancelled) {
                    break;
                }
            }
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        } else {
            return {received, kStatusIoError};  // a read error, or end of file on a hung-up line
        }
    }
    return {received, kStatusOk};
}

Transfer SerialPort::LinkRead(std::uint8_t* buffer, std::size_t count, int) {
    const Line::Lease lease(line_->descriptor);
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
    const Line::Lease lease(line_->descriptor);
    const int fd = lease.fd();
    if (fd < 0) {
        return {0, kStatusIoError};
    }
    const std::lock_guard lock(line_->lineMutex);
    const auto deadline = Clock::now() + kLinkTimeouts.WriteTotal(count);
    Transfer result;
    while (result.count < count && !line_->descriptor.CancelRequested()) {
        const ssize_t n = ::write(fd, buffer + result.count, count - result.count);
        if (n > 0) {
            result.count += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            const Wait ready = line_->descriptor.WaitReady(fd, POLLOUT, deadline);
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
        result.count -= line_->descriptor.DrainOutput(fd, deadline);
    } else {
        // A timed-out or cancelled write must not dribble the rest of its frame out later.
        tcflush(fd, TCOFLUSH);
    }
    return result;
}

void SerialPort::PurgeLink(int) {
    const Line::Lease lease(line_->descriptor);
    if (lease.fd() < 0) {
        return;
    }
    const std::lock_guard lock(line_->lineMutex);
    // Writes drain before they let go of the line, so only input can be waiting here.
    tcflush(lease.fd(), TCIFLUSH);
}

void SerialPort::PulseDtr() {
    const Line::Lease lease(line_->descriptor);
    const int fd = lease.fd();
    if (fd < 0) {
        return;
    }
    int dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIS, &dtr);
    // A cancel ends the pulse early; the line is lowered all the same.
    line_->descriptor.WaitReady(-1, 0, Clock::now() + kPowerPulse);
    ioctl(fd, TIOCMBIC, &dtr);
}

void SerialPort::CancelTransfers() {
    line_->descriptor.CancelTransfers();
}

void SerialPort::AllowTransfers() {
    line_->descriptor.AllowTransfers();
}

void SerialPort::Close() {
    line_->descriptor.Close();
}

}  // namespace rcterm
