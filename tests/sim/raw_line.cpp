/*
 * Helpers for talking to the simulator in tests. RawLine holds a raw, non-blocking terminal
 * descriptor and reads and writes it with poll-based waits and timeouts. The free functions build
 * command frames, check and take apart 371-byte display replies, and turn screen bytes into text.
 * A screen is 8 rows of 40 character cells, and readDisplayReply hands back 360 screen bytes;
 * rowText never reads the 40 bytes after the 320 cells.
 */
#include "raw_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "link/command_frame.h"

namespace rcterm::sim::test {

using Clock = std::chrono::steady_clock;

RawLine::RawLine(const std::string& path) {
    // O_NOCTTY keeps the terminal from becoming the process's controlling terminal; O_NONBLOCK
    // lets write and read do their waiting through poll.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    termios settings{};
    tcgetattr(fd_, &settings);
    // Raw mode turns off echo, line editing and byte translation, so frames pass through exactly
    // as sent.
    cfmakeraw(&settings);
    tcsetattr(fd_, TCSANOW, &settings);
}

RawLine::~RawLine() {
    ::close(fd_);
}

void RawLine::write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    // Loops over partial writes. On EAGAIN, EINTR or a zero-byte write it waits up to 100 ms for
    // room and tries again; any other error throws.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            throw std::runtime_error(std::string("write failed: ") + std::strerror(errno));
        } else {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
}

std::vector<std::uint8_t> RawLine::read(std::size_t count, std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> out;
    const auto end = Clock::now() + timeout;
    while (out.size() < count) {
        // Recomputed on each pass, so every poll waits only for what is left of the timeout; once
        // that reaches zero the bytes so far are returned, which may be fewer than count.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        std::uint8_t buffer[4096];
        // Never asks for more than is still missing, so the result holds at most count bytes.
        const std::size_t want = std::min(sizeof buffer, count - out.size());
        const ssize_t n = ::read(fd_, buffer, want);
        if (n > 0) {
            out.insert(out.end(), buffer, buffer + n);
        }
    }
    return out;
}

std::vector<std::uint8_t> RawLine::readUntilQuiet(std::chrono::milliseconds quiet,
                                                  std::chrono::milliseconds limit) {
    std::vector<std::uint8_t> out;
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        pollfd p{fd_, POLLIN, 0};
        // Each wait lasts at most quiet, and a wait that sees no data ends the read; limit caps
        // the total time on a line that never goes quiet.
        if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) {
            break;
        }
        std::uint8_t buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            out.insert(out.end(), buffer, buffer + n);
        }
    }
    return out;
}

std::vector<std::uint8_t> commandFrame(const std::vector<std::uint8_t>& payload, int syncCount) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(syncCount), 0x55);
    // A 4096-byte payload is sent with LEN 0; any other size goes as its length in one byte.
    frame.push_back(
        payload.size() == kFirmwareBlockSize ? 0 : static_cast<std::uint8_t>(payload.size()));
    std::uint8_t check = 0;
    for (const std::uint8_t b : payload) {
        frame.push_back(b);
        // The check byte is the payload sum modulo 256: {0xC0, 0x07} gives 0xC7.
        check = static_cast<std::uint8_t>(check + b);
    }
    frame.push_back(check);
    return frame;
}

std::vector<std::uint8_t> keyFrame(std::uint8_t code, int syncCount) {
    return commandFrame({code}, syncCount);
}

bool isGoodDisplayReply(const std::vector<std::uint8_t>& b) {
    if (b.size() != 371 || b[0] != 0xAA || b[1] != 0xAA || b[2] != 0xAA) {
        return false;
    }
    // Length and complement are little-endian; 362 is 0x016A, so its complement is 0xFE95.
    const unsigned length = b[3] | (b[4] << 8);
    const unsigned complement = b[5] | (b[6] << 8);
    unsigned sum = 0;
    // The sum covers bytes 7 to 368, the 362 bytes that the length counts, and is compared in its
    // low 16 bits.
    for (std::size_t i = 7; i < 369; ++i) {
        sum += b[i];
    }
    const unsigned stated = b[369] | (b[370] << 8);
    return length == 362 && complement == (~length & 0xFFFF) && b[7] == 0x01 &&
           (sum & 0xFFFF) == stated;
}

DisplayReply readDisplayReply(const std::vector<std::uint8_t>& bytes) {
    if (!isGoodDisplayReply(bytes)) {
        throw std::runtime_error("not a good display reply (" + std::to_string(bytes.size()) +
                                 " bytes)");
    }
    // The status is byte 8; the screen is bytes 9 to 368, 360 bytes, leaving out the two sum
    // bytes.
    return DisplayReply{bytes[8], std::vector<std::uint8_t>(bytes.begin() + 9, bytes.end() - 2)};
}

std::string rowText(const std::vector<std::uint8_t>& screen, int row) {
    std::string text;
    for (int c = 0; c < 40; ++c) {
        const std::uint8_t code = screen.at(static_cast<std::size_t>(row * 40 + c));
        // Codes below 0x5F map to ASCII by adding 0x20, so 0x00 shows as a space and 0x21 as 'A';
        // higher codes show as '#'. at() throws if the screen is shorter than the row.
        text += code < 0x5F ? static_cast<char>(code + 0x20) : '#';
    }
    return text;
}

std::string screenText(const std::vector<std::uint8_t>& screen) {
    std::string text;
    // Eight rows, each ended by a newline.
    for (int row = 0; row < 8; ++row) {
        text += rowText(screen, row) + "\n";
    }
    return text;
}

}  // namespace rcterm::sim::test
