/*
 * Serves the D2XX device calls over a POSIX tty. Every call takes a Lease on the shared
 * CancellableDescriptor and treats a negative fd as a line already closed or cycled, answering
 * through GoneStatus. Line settings go through ChangeSettings, which reads the termios, lets a
 * lambda change it and writes it back at once. Read and Write wait with WaitReady against one
 * deadline per call, built from the time-outs read under stateMutex, and a write holds lineMutex
 * until its bytes are drained. Close and CyclePort record the end state before closing the
 * descriptor, and that state decides what later calls report.
 */
#include "platform/d2xx_tty_device.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/cancellable_descriptor.h"
#include "platform/serial_custom_baud.h"
#include "platform/tty_open.h"

namespace rcterm {

namespace {

using Clock = CancellableDescriptor::Clock;
using Wait = CancellableDescriptor::Wait;
using Lease = CancellableDescriptor::Lease;

// D2XX argument values that have no FT_ name among those used here; SetDataCharacteristics and
// SetFlowControl compare their arguments with them.
constexpr std::uint8_t kBits7 = 7;
constexpr std::uint8_t kStopBits2 = 2;
constexpr std::uint8_t kParityOdd = 1;
constexpr std::uint8_t kParityMark = 3;
constexpr std::uint8_t kParitySpace = 4;
constexpr std::uint16_t kFlowRtsCts = 0x0100;
constexpr std::uint16_t kFlowDtrDsr = 0x0200;
constexpr std::uint16_t kFlowXonXoff = 0x0400;

// Maps a rate to its termios constant only when it is in the table. For example, 115200 sets speed
// to B115200 and returns true, while 250000 returns false and leaves speed untouched, so
// SetBaudRate takes the custom path.
bool StandardSpeed(std::uint32_t baudRate, speed_t& speed) {
    static constexpr std::pair<std::uint32_t, speed_t> kSpeeds[] = {
        {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},   {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& [rate, value] : kSpeeds) {
        if (rate == baudRate) {
            speed = value;
            return true;
        }
    }
    return false;
}

// A timeout of 0 gives the largest time point, a wait with no limit; 500 gives now plus 500 ms on
// CancellableDescriptor's clock.
Clock::time_point DeadlineAfter(std::uint32_t timeoutMs) {
    return timeoutMs == 0 ? Clock::time_point::max()
                          : Clock::now() + std::chrono::milliseconds(timeoutMs);
}

}  // namespace

// The open tty and what the calls on it share.
struct D2xxTtyDevice::Line {
    // Open until CyclePort sets Cycled or Close sets Closed; GoneStatus turns Cycled into
    // FT_IO_ERROR and Closed into FT_INVALID_HANDLE.
    enum class End { Open, Cycled, Closed };

    explicit Line(int fd) : descriptor(fd) {}

    // What a call on a descriptor that is gone reports.
    FT_STATUS GoneStatus() const {
        const std::lock_guard lock(stateMutex);
        return end == End::Closed ? FT_INVALID_HANDLE : FT_IO_ERROR;
    }

    // Reads, changes and applies the line settings; change returns FT_OK to apply them.
    template <typename Change>
    FT_STATUS ChangeSettings(Change change) {
        // Both termios calls use the fd of this one lease. If change returns anything but FT_OK,
        // nothing is written back and that status is returned, so a lambda can refuse a setting.
        const Lease lease(descriptor);
        if (lease.fd() < 0) {
            return GoneStatus();
        }
        termios settings{};
        if (tcgetattr(lease.fd(), &settings) != 0) {
            return FT_IO_ERROR;
        }
        if (const FT_STATUS status = change(settings); status != FT_OK) {
            return status;
        }
        return tcsetattr(lease.fd(), TCSANOW, &settings) == 0 ? FT_OK : FT_IO_ERROR;
    }

    FT_STATUS SetModemLine(int line, bool high);

    CancellableDescriptor descriptor;
    // Held by a write until its bytes have left, and by a purge: so a purge never cuts a frame.
    std::mutex lineMutex;
    mutable std::mutex stateMutex;
    // Read at the start of each Read or Write, so SetTimeouts changes the next call, not one
    // already waiting.
    std::uint32_t readTimeoutMs = 0;
    std::uint32_t writeTimeoutMs = 0;
    // Changed only by SetModemLine once the ioctl passes or is refused with ENOTTY or EINVAL, and
    // cleared by CyclePort.
    Lines lines;
    End end = End::Open;
};

std::unique_ptr<D2xxTtyDevice> D2xxTtyDevice::Open(const std::string& devicePath,
                                                   std::string* reason) {
    const int fd = OpenTtyExclusive(devicePath, reason);
    if (fd < 0) {
        return nullptr;
    }
    std::unique_ptr<Line> line;
    try {
        line = std::make_unique<Line>(fd);
    } catch (const std::runtime_error&) {
        ::close(fd);  // no cancel pipe: the process is out of descriptors
        if (reason != nullptr) {
            *reason = std::generic_category().message(EMFILE);
        }
        return nullptr;
    }
    // From here on, returning null destroys device, whose destructor calls Close and so closes the
    // descriptor.
    std::unique_ptr<D2xxTtyDevice> device(new D2xxTtyDevice(std::move(line)));
    // Sets a raw line: 8 data bits, no parity, one stop bit, receiver on, modem status ignored,
    // lines dropped on last close, no software or hardware flow control, and 115200 both ways.
    const FT_STATUS configured = device->line_->ChangeSettings([](termios& settings) {
        cfmakeraw(&settings);
        settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
        settings.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
        settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
        // Reads are timed with poll(); the driver returns whatever is there.
        settings.c_cc[VMIN] = 0;
        settings.c_cc[VTIME] = 0;
        cfsetispeed(&settings, B115200);
        cfsetospeed(&settings, B115200);
        return FT_OK;
    });
    if (configured != FT_OK) {
        if (reason != nullptr) {
            *reason = "the line settings were refused";
        }
        return nullptr;
    }
    // Leaving a zero baud rate makes some drivers raise the lines again.
    LowerModemLines(fd);
    return device;
}

D2xxTtyDevice::D2xxTtyDevice(std::unique_ptr<Line> line) : line_(std::move(line)) {}

D2xxTtyDevice::~D2xxTtyDevice() {
    Close();
}

// Reads until count bytes have arrived, the deadline passes or transfers are cancelled; the last
// two end with FT_OK and the partial count. A count of 0 returns FT_OK at once. bytesRead is
// zeroed before the checks, so a caller sees 0 even on FT_INVALID_PARAMETER.
FT_STATUS D2xxTtyDevice::Read(void* buffer, std::uint32_t count, std::uint32_t* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (bytesRead == nullptr || (buffer == nullptr && count > 0)) {
        return FT_INVALID_PARAMETER;
    }
    const Lease lease(line_->descriptor);
    const int fd = lease.fd();
    if (fd < 0) {
        return line_->GoneStatus();
    }
    std::uint32_t timeoutMs = 0;
    {
        const std::lock_guard lock(line_->stateMutex);
        timeoutMs = line_->readTimeoutMs;
    }
    // One deadline for the whole call: bytes that trickle in do not stretch it.
    const auto deadline = DeadlineAfter(timeoutMs);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    FT_STATUS status = FT_OK;
    while (*bytesRead < count) {
        const Wait ready = line_->descriptor.WaitReady(fd, POLLIN, deadline);
        if (ready == Wait::TimedOut || ready == Wait::Cancelled) {
            break;
        }
        if (ready == Wait::Failed) {
            status = FT_IO_ERROR;  // hung up: the device is gone
            break;
        }
        // Asks only for what is still missing. For example, with count 10 and 4 already read, up
        // to 6 more bytes land at bytes + 4.
        const ssize_t n = ::read(fd, bytes + *bytesRead, count - *bytesRead);
        if (n > 0) {
            *bytesRead += static_cast<std::uint32_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        } else {
            status = FT_IO_ERROR;  // a read error, or end of file on a hung-up line
            break;
        }
    }
    return status;
}

// Writes the whole buffer, waiting on POLLOUT only when the kernel queue is full. A time-out or a
// cancel ends it with FT_OK and the bytes written; only a hang-up or a write error gives
// FT_IO_ERROR.
FT_STATUS D2xxTtyDevice::Write(const void* buffer, std::uint32_t count,
                               std::uint32_t* bytesWritten) {
    if (bytesWritten != nullptr) {
        *bytesWritten = 0;
    }
    if (bytesWritten == nullptr || (buffer == nullptr && count > 0)) {
        return FT_INVALID_PARAMETER;
    }
    const Lease lease(line_->descriptor);
    const int fd = lease.fd();
    if (fd < 0) {
        return line_->GoneStatus();
    }
    std::uint32_t timeoutMs = 0;
    {
        const std::lock_guard lock(line_->stateMutex);
        timeoutMs = line_->writeTimeoutMs;
    }
    // Taken after the time-out is read and held until the function returns, across the drain or
    // flush below, so a Purge waits for the whole frame.
    const std::lock_guard lock(line_->lineMutex);
    const auto deadline = DeadlineAfter(timeoutMs);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::uint32_t written = 0;
    FT_STATUS status = FT_OK;
    // A cancel is checked before each write. On one, written stays short of count and the rest is
    // flushed below.
    while (written < count && !line_->descriptor.CancelRequested()) {
        const ssize_t n = ::write(fd, bytes + written, count - written);
        if (n > 0) {
            written += static_cast<std::uint32_t>(n);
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
            status = ready == Wait::Failed ? FT_IO_ERROR : FT_OK;
            break;
        }
        status = FT_IO_ERROR;
        break;
    }
    if (written == count) {
        // The frame leaves the line before anyone may purge: a purge can never cut it.
        written -= static_cast<std::uint32_t>(line_->descriptor.DrainOutput(fd, deadline));
    } else {
        // A timed-out or cut write must not dribble the rest of its frame out later.
        tcflush(fd, TCOFLUSH);
    }
    *bytesWritten = written;
    return status;
}

// A mask naming neither queue returns FT_OK without waiting for a write. RX alone gives TCIFLUSH,
// TX alone TCOFLUSH, and both give TCIOFLUSH.
FT_STATUS D2xxTtyDevice::Purge(std::uint32_t mask) {
    const Lease lease(line_->descriptor);
    if (lease.fd() < 0) {
        return line_->GoneStatus();
    }
    const bool rx = (mask & FT_PURGE_RX) != 0;
    const bool tx = (mask & FT_PURGE_TX) != 0;
    if (!rx && !tx) {
        return FT_OK;
    }
    const std::lock_guard lock(line_->lineMutex);
    const int queues = rx && tx ? TCIOFLUSH : (rx ? TCIFLUSH : TCOFLUSH);
    return tcflush(lease.fd(), queues) == 0 ? FT_OK : FT_IO_ERROR;
}

FT_STATUS D2xxTtyDevice::ResetDevice() {
    return Purge(FT_PURGE_RX | FT_PURGE_TX);
}

// A rate of 0 is refused before either path. A listed rate goes through termios; any other goes to
// SetCustomBaudRate, and a false from it becomes FT_INVALID_BAUD_RATE.
FT_STATUS D2xxTtyDevice::SetBaudRate(std::uint32_t baudRate) {
    if (baudRate == 0) {
        return FT_INVALID_BAUD_RATE;
    }
    speed_t speed = B0;
    if (StandardSpeed(baudRate, speed)) {
        return line_->ChangeSettings([speed](termios& settings) {
            cfsetispeed(&settings, speed);
            cfsetospeed(&settings, speed);
            return FT_OK;
        });
    }
    const Lease lease(line_->descriptor);
    if (lease.fd() < 0) {
        return line_->GoneStatus();
    }
    return SetCustomBaudRate(lease.fd(), static_cast<int>(baudRate)) ? FT_OK : FT_INVALID_BAUD_RATE;
}

FT_STATUS D2xxTtyDevice::SetDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits,
                                                std::uint8_t parity) {
    // Accepts only 7 or 8 data bits, 1 or 2 stop bits and parity values up to 4; anything else
    // changes nothing.
    if ((wordLength != FT_BITS_8 && wordLength != kBits7) ||
        (stopBits != FT_STOP_BITS_1 && stopBits != kStopBits2) || parity > kParitySpace) {
        return FT_INVALID_PARAMETER;
    }
    return line_->ChangeSettings([=](termios& settings) {
        // All size, stop and parity bits are cleared first, so no earlier setting survives. Odd
        // (1) ends as PARENB and PARODD, mark (3) as PARENB, PARODD and CMSPAR, and space (4) as
        // PARENB and CMSPAR.
        settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
        settings.c_cflag |= wordLength == FT_BITS_8 ? CS8 : CS7;
        if (stopBits == kStopBits2) {
            settings.c_cflag |= CSTOPB;
        }
        if (parity != FT_PARITY_NONE) {
            settings.c_cflag |= PARENB;
        }
        // Even parity is PARENB alone.
        if (parity == kParityOdd || parity == kParityMark) {
            settings.c_cflag |= PARODD;
        }
        if (parity == kParityMark || parity == kParitySpace) {
            settings.c_cflag |= CMSPAR;
        }
        return FT_OK;
    });
}

FT_STATUS D2xxTtyDevice::SetFlowControl(std::uint16_t flowControl, std::uint8_t xon,
                                        std::uint8_t xoff) {
    // Checked before the general test so that DTR/DSR reports FT_NOT_SUPPORTED rather than
    // FT_INVALID_PARAMETER.
    if (flowControl == kFlowDtrDsr) {
        return FT_NOT_SUPPORTED;  // a tty has no DTR/DSR handshake
    }
    if (flowControl != FT_FLOW_NONE && flowControl != kFlowRtsCts && flowControl != kFlowXonXoff) {
        return FT_INVALID_PARAMETER;
    }
    return line_->ChangeSettings([=](termios& settings) {
        // Both kinds are cleared before one is set, so switching from RTS/CTS to XON/XOFF leaves
        // only the latter. The xon and xoff characters are stored only for XON/XOFF.
        settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        if (flowControl == kFlowRtsCts) {
            settings.c_cflag |= CRTSCTS;
        } else if (flowControl == kFlowXonXoff) {
            settings.c_iflag |= IXON | IXOFF;
            settings.c_cc[VSTART] = static_cast<cc_t>(xon);
            settings.c_cc[VSTOP] = static_cast<cc_t>(xoff);
        }
        return FT_OK;
    });
}

FT_STATUS D2xxTtyDevice::SetTimeouts(std::uint32_t readTimeoutMs, std::uint32_t writeTimeoutMs) {
    const Lease lease(line_->descriptor);
    if (lease.fd() < 0) {
        return line_->GoneStatus();
    }
    const std::lock_guard lock(line_->stateMutex);
    line_->readTimeoutMs = readTimeoutMs;
    line_->writeTimeoutMs = writeTimeoutMs;
    return FT_OK;
}

FT_STATUS D2xxTtyDevice::Line::SetModemLine(int line, bool high) {
    const Lease lease(descriptor);
    if (lease.fd() < 0) {
        return GoneStatus();
    }
    // TIOCMBIS and TIOCMBIC take the address of a bit mask. Any failure other than ENOTTY or
    // EINVAL returns before the state is recorded.
    if (ioctl(lease.fd(), high ? TIOCMBIS : TIOCMBIC, &line) != 0 && errno != ENOTTY &&
        errno != EINVAL) {
        return FT_IO_ERROR;  // a pseudo-terminal refuses with ENOTTY: only the state is kept
    }
    const std::lock_guard lock(stateMutex);
    (line == TIOCM_DTR ? lines.dtr : lines.rts) = high;
    return FT_OK;
}

FT_STATUS D2xxTtyDevice::SetDtr(bool high) {
    return line_->SetModemLine(TIOCM_DTR, high);
}

FT_STATUS D2xxTtyDevice::SetRts(bool high) {
    return line_->SetModemLine(TIOCM_RTS, high);
}

// Only reports whether the descriptor is still there: FT_OK while open, the gone status after a
// cycle or close.
FT_STATUS D2xxTtyDevice::SetResetPipeRetryCount(std::uint32_t) {
    const Lease lease(line_->descriptor);
    return lease.fd() < 0 ? line_->GoneStatus() : FT_OK;
}

FT_STATUS D2xxTtyDevice::CyclePort() {
    {
        // The lease is confined to this block, so it has ended before descriptor.Close runs.
        const Lease lease(line_->descriptor);
        if (lease.fd() < 0) {
            return line_->GoneStatus();
        }
        tcflush(lease.fd(), TCIOFLUSH);
        LowerModemLines(lease.fd());
        const std::lock_guard lock(line_->stateMutex);
        line_->lines = {};
        // Cycled rather than Closed, so a later Close still returns FT_OK once and then marks the
        // device Closed.
        line_->end = Line::End::Cycled;
    }
    line_->descriptor.Close();
    return FT_OK;
}

void D2xxTtyDevice::CancelTransfers() {
    line_->descriptor.CancelTransfers();
}

void D2xxTtyDevice::AllowTransfers() {
    line_->descriptor.AllowTransfers();
}

// A second Close, such as the destructor's after an explicit Close, returns FT_INVALID_HANDLE and
// touches nothing. The end state is set before the descriptor closes, so calls that find it gone
// report FT_INVALID_HANDLE.
FT_STATUS D2xxTtyDevice::Close() {
    {
        const std::lock_guard lock(line_->stateMutex);
        if (line_->end == Line::End::Closed) {
            return FT_INVALID_HANDLE;
        }
        line_->end = Line::End::Closed;
    }
    line_->descriptor.Close();
    return FT_OK;
}

// Copied under stateMutex, the lock SetModemLine and CyclePort write under.
D2xxTtyDevice::Lines D2xxTtyDevice::LineState() const {
    const std::lock_guard lock(line_->stateMutex);
    return line_->lines;
}

}  // namespace rcterm
