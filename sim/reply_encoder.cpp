/*
 * Builds the simulated amplifier's outgoing frames byte by byte. Replies to the terminal start
 * with three 0xAA, boot loader frames with three 0x55; multi-byte fields go low byte first through
 * appendLe16 and appendLe32.
 */
#include "sim/reply_encoder.h"

namespace rcterm::sim {

namespace {

constexpr std::uint8_t kReplySync = 0xAA;
constexpr std::uint8_t kCommandSync = 0x55;
constexpr std::uint8_t kDisplayType = 0x01;
constexpr std::uint8_t kShortType = 0x02;
constexpr std::uint8_t kAckCode = 0x06;

void appendSync(std::vector<std::uint8_t>& out, std::uint8_t sync) {
    out.insert(out.end(), 3, sync);
}

}  // namespace

void appendLe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void appendLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    appendLe16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    appendLe16(out, static_cast<std::uint16_t>(value >> 16));
}

std::vector<std::uint8_t> encodeDisplayReply(std::uint8_t status, const Screen& screen) {
    // LEN counts TYPE and STATUS besides the screen; SUM covers the same bytes.
    const auto length = static_cast<std::uint16_t>(2 + screen.size());
    std::vector<std::uint8_t> out;
    out.reserve(9 + screen.size() + 2);
    appendSync(out, kReplySync);
    appendLe16(out, length);
    // NLEN is LEN's one's complement. For the 360-byte screen LEN is 362 = 0x016A, sent 6A 01,
    // NLEN is 0xFE95, sent 95 FE, and the frame is 371 bytes, as reserved.
    appendLe16(out, static_cast<std::uint16_t>(~length));
    out.push_back(kDisplayType);
    out.push_back(status);
    std::uint16_t sum = static_cast<std::uint16_t>(kDisplayType + status);
    for (const std::uint8_t b : screen) {
        out.push_back(b);
        sum = static_cast<std::uint16_t>(sum + b);
    }
    appendLe16(out, sum);
    return out;
}

std::vector<std::uint8_t> encodeShortReply(std::uint8_t value) {
    std::vector<std::uint8_t> out;
    appendSync(out, kReplySync);
    // LEN 2 with its one-byte complement 0xFD.
    out.push_back(0x02);
    out.push_back(0xFD);
    out.push_back(kShortType);
    out.push_back(value);
    // The check wraps at 256: value 0xFF gives 0x01.
    out.push_back(static_cast<std::uint8_t>(kShortType + value));
    return out;
}

std::vector<std::uint8_t> encodeAck() {
    std::vector<std::uint8_t> out;
    appendSync(out, kCommandSync);
    out.push_back(0x01);
    out.push_back(kAckCode);
    out.push_back(kAckCode);
    return out;
}

std::vector<std::uint8_t> encodeSumReply(std::uint32_t sum) {
    std::vector<std::uint8_t> out;
    appendSync(out, kCommandSync);
    out.push_back(0x04);
    appendLe32(out, sum);
    std::uint8_t check = 0;
    // Starting at index 4 skips the three sync bytes and LEN, so only the four sum bytes are
    // added: 0x01020304 goes out 04 03 02 01 with check 0x0A.
    for (std::size_t i = 4; i < out.size(); ++i) {
        check = static_cast<std::uint8_t>(check + out[i]);
    }
    out.push_back(check);
    return out;
}

}  // namespace rcterm::sim
