/*
 * Translates between TtyLine and termios flags. ReadTtyLine maps the output speed, the character
 * size, the parity flags and the stop-bit flag back to numbers through the two tables.
 * WriteTtyLine clears the same flag bits and rebuilds them from the struct. It uses a Bnnn
 * constant when the rate is in the table, and otherwise calls SetCustomBaudRate after tcsetattr.
 * FlushTty and ShareTty wrap tcflush and TIOCNXCL.
 */
#include "platform/tty_line.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <utility>

#include "platform/serial_custom_baud.h"

namespace rcterm {

namespace {

// Only these rates have a Bnnn constant. Any other rate takes the custom path on write and reads
// back as baudRate 0, because no entry matches.
constexpr std::pair<std::uint32_t, speed_t> kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

constexpr std::pair<int, tcflag_t> kSizes[] = {{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}};

}  // namespace

std::optional<TtyLine> ReadTtyLine(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        return std::nullopt;
    }
    TtyLine line;
    const speed_t speed = cfgetospeed(&settings);
    for (const auto& [rate, value] : kSpeeds) {
        if (value == speed) {
            line.baudRate = rate;
        }
    }
    for (const auto& [bits, flag] : kSizes) {
        if ((settings.c_cflag & CSIZE) == flag) {
            line.dataBits = bits;
        }
    }
    const bool odd = (settings.c_cflag & PARODD) != 0;
    if ((settings.c_cflag & PARENB) == 0) {
        line.parity = TtyLine::Parity::None;
    } else if ((settings.c_cflag & CMSPAR) != 0) {
        line.parity = odd ? TtyLine::Parity::Mark : TtyLine::Parity::Space;
    } else {
        line.parity = odd ? TtyLine::Parity::Odd : TtyLine::Parity::Even;
    }
    line.stopBits = (settings.c_cflag & CSTOPB) != 0 ? 2 : 1;
    return line;
}

bool WriteTtyLine(int fd, const TtyLine& line) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        return false;
    }
    bool sized = false;
    // All framing bits are cleared first, so a value the tables cannot place leaves CSIZE empty.
    // That is harmless only because the check below returns before tcsetattr.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    for (const auto& [bits, flag] : kSizes) {
        if (bits == line.dataBits) {
            settings.c_cflag |= flag;
            sized = true;
        }
    }
    // For example, dataBits 9 or stopBits 3 returns false here, and the device is not changed.
    if (!sized || (line.stopBits != 1 && line.stopBits != 2)) {
        return false;
    }
    switch (line.parity) {
        case TtyLine::Parity::None:
            break;
        case TtyLine::Parity::Odd:
            settings.c_cflag |= PARENB | PARODD;
            break;
        case TtyLine::Parity::Even:
            settings.c_cflag |= PARENB;
            break;
        case TtyLine::Parity::Mark:
            settings.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case TtyLine::Parity::Space:
            settings.c_cflag |= PARENB | CMSPAR;
            break;
    }
    if (line.stopBits == 2) {
        settings.c_cflag |= CSTOPB;
    }
    bool standard = false;
    for (const auto& [rate, value] : kSpeeds) {
        if (rate == line.baudRate) {
            cfsetispeed(&settings, value);
            cfsetospeed(&settings, value);
            standard = true;
        }
    }
    // No real line goes faster; the limit also keeps the rate within an int.
    constexpr std::uint32_t kFastestRate = 4'000'000;
    // A rate of 250000 is not in the table but is within the limit: tcsetattr applies the framing
    // at the old speed, then SetCustomBaudRate sets 250000. A rate of 5000000 returns false before
    // anything changes.
    if (!standard && (line.baudRate == 0 || line.baudRate > kFastestRate)) {
        return false;
    }
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        return false;
    }
    return standard || SetCustomBaudRate(fd, static_cast<int>(line.baudRate));
}

void FlushTty(int fd, bool received, bool sent) {
    if (received || sent) {
        // Both set gives TCIOFLUSH; only one set gives TCIFLUSH or TCOFLUSH.
        tcflush(fd, received && sent ? TCIOFLUSH : (received ? TCIFLUSH : TCOFLUSH));
    }
}

void ShareTty(int fd) {
    ioctl(fd, TIOCNXCL);
}

}  // namespace rcterm
