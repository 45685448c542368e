/*
 * Reads the fixed short frames an amplifier sends back: the identity reply, the acknowledge and
 * the sum reply. Each helper makes one read of the exact frame size and checks the bytes; a short
 * read counts as failure.
 */
#include "link/short_replies.h"

#include <algorithm>
#include <array>

#include "link/byte_order.h"
#include "link/transport.h"

namespace rcterm {

namespace {

constexpr std::array<std::uint8_t, 6> kShortReplyHead = {0xAA, 0xAA, 0xAA, 0x02, 0xFD, 0x02};
constexpr std::array<std::uint8_t, 6> kAckFrame = {0x55, 0x55, 0x55, 0x01, 0x06, 0x06};
constexpr std::size_t kSumReplySize = 9;
constexpr std::size_t kSumOffset = 4;

}  // namespace

std::optional<std::uint8_t> ReadShortReply(Transport& link) {
    std::array<std::uint8_t, 8> reply{};
    if (link.LinkRead(reply.data(), reply.size()).count != reply.size()) {
        return std::nullopt;
    }
    if (!std::equal(kShortReplyHead.begin(), kShortReplyHead.end(), reply.begin())) {
        return std::nullopt;
    }
    // The check byte is the head's last byte plus the model byte, modulo 256: model 0x10 needs
    // check byte 0x12.
    if (static_cast<std::uint8_t>(reply[5] + reply[6]) != reply[7]) {
        return std::nullopt;
    }
    return reply[6];
}

bool WaitAck(Transport& link, int location, Transfer* received) {
    std::array<std::uint8_t, kAckFrame.size()> reply{};
    const Transfer read = link.LinkRead(reply.data(), reply.size(), location);
    if (received != nullptr) {
        *received = read;
    }
    return read.count == reply.size() && reply == kAckFrame;
}

bool WaitSum(Transport& link, std::uint32_t expectedSum, int location, Transfer* received) {
    std::array<std::uint8_t, kSumReplySize> reply{};
    const Transfer read = link.LinkRead(reply.data(), reply.size(), location);
    if (received != nullptr) {
        *received = read;
    }
    // Needs all 9 bytes; bytes 0 to 3 and byte 8 are not examined.
    return read.count == reply.size() && ReadLe32(reply, kSumOffset) == expectedSum;
}

}  // namespace rcterm
