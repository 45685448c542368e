#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace rcterm::sim {

inline constexpr std::size_t kScreenBytes = 360;
using Screen = std::array<std::uint8_t, kScreenBytes>;

// Answer to the display poll: AA AA AA, LEN, NLEN, TYPE 1, STATUS, the screen, SUM.
std::vector<std::uint8_t> encodeDisplayReply(std::uint8_t status, const Screen& screen);

// The 8-byte short reply AA AA AA 02 FD 02 value check; the answer to the identity query.
std::vector<std::uint8_t> encodeShortReply(std::uint8_t value);

// The boot loader's acknowledge frame 55 55 55 01 06 06.
std::vector<std::uint8_t> encodeAck();

// The boot loader's 9-byte sum reply: a four-byte payload frame holding the sum, low byte first.
std::vector<std::uint8_t> encodeSumReply(std::uint32_t sum);

// Adds a 16-bit value low byte first.
void appendLe16(std::vector<std::uint8_t>& out, std::uint16_t value);
// Adds a 32-bit value low byte first.
void appendLe32(std::vector<std::uint8_t>& out, std::uint32_t value);

}  // namespace rcterm::sim
