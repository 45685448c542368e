#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/serial_custom_baud.h"

namespace rcterm {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kReadInterval{200};
constexpr milliseconds kReadPerByte{100};
constexpr milliseconds kReadConstant{1000};
constexpr milliseconds kWritePerByte{100};
constexpr milliseconds kWriteConstant{1000};
constexpr milliseconds kPowerPulse{1000};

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

// Waits until fd is ready for events or the deadline passes: 1 ready, 0 time-out, -1 failure.
int WaitReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const int timeout = RemainingMs(deadline);
        if (timeout == 0) {
            return 0;
        }
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, timeout);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result < 0) {
            return -1;
        }
        if (result == 0) {
            continue;  // poll rounds to whole milliseconds: let the deadline decide
        }
        // A hang-up without data means the device is gone; reading would only spin.
        if ((entry.revents & events) == 0) {
            return -1;
        }
        return 1;
    }
}

}  // namespace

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
    return std::unique_ptr<SerialPort>(new SerialPort(fd));
}

SerialPort::SerialPort(int fd) : fd_(fd) {}

SerialPort::~SerialPort() {
    Close();
}

void SerialPort::Configure(int baudRate) {
    const int fd = fd_.load();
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
    return fd_.load() >= 0;
}

Transfer SerialPort::ReadOnce(std::uint8_t* buffer, std::size_t count) {
    const int fd = fd_.load();
    if (fd < 0) {
        return {0, kStatusIoError};
    }
    const auto start = Clock::now();
    const auto totalDeadline = start + kReadConstant + kReadPerByte * static_cast<int>(count);
    Clock::time_point lastByte{};
    std::size_t received = 0;
    while (received < count) {
        auto deadline = totalDeadline;
        if (received > 0 && lastByte + kReadInterval < deadline) {
            deadline = lastByte + kReadInterval;
        }
        const int ready = WaitReady(fd, POLLIN, deadline);
        if (ready == 0) {
            break;
        }
        if (ready < 0) {
            return {received, kStatusIoError};
        }
        const ssize_t n = ::read(fd, buffer + received, count - received);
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
    Transfer total;
    while (total.count < count) {
        const Transfer step = ReadOnce(buffer + total.count, count - total.count);
        total.count += step.count;
        total.status = step.status;
        if (step.count == 0) {
            break;
        }
    }
    return total;
}

Transfer SerialPort::LinkWrite(const std::uint8_t* buffer, std::size_t count, int) {
    const std::lock_guard lock(lineMutex_);
    const int fd = fd_.load();
    if (fd < 0) {
        return {0, kStatusIoError};
    }
    const auto deadline = Clock::now() + kWriteConstant + kWritePerByte * static_cast<int>(count);
    Transfer result;
    while (result.count < count) {
        const ssize_t n = ::write(fd, buffer + result.count, count - result.count);
        if (n > 0) {
            result.count += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            const int ready = WaitReady(fd, POLLOUT, deadline);
            if (ready > 0) {
                continue;
            }
            result.status = ready < 0 ? kStatusIoError : kStatusOk;
            break;
        }
        result.status = kStatusIoError;
        break;
    }
    if (result.count == count) {
        // The frame leaves the line before anyone may purge: a purge can never cut it.
        tcdrain(fd);
    } else {
        // A timed-out write must not dribble the rest of its frame out later.
        tcflush(fd, TCOFLUSH);
    }
    return result;
}

void SerialPort::PurgeLink(int) {
    const std::lock_guard lock(lineMutex_);
    const int fd = fd_.load();
    if (fd >= 0) {
        // Writes drain before they let go of the line, so only input can be waiting here.
        tcflush(fd, TCIFLUSH);
    }
}

void SerialPort::PulseDtr() {
    const int fd = fd_.load();
    if (fd < 0) {
        return;
    }
    int dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIS, &dtr);
    std::this_thread::sleep_for(kPowerPulse);
    ioctl(fd, TIOCMBIC, &dtr);
}

void SerialPort::Close() {
    const std::lock_guard lock(lineMutex_);
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
        ::close(fd);
    }
}

}  // namespace rcterm
