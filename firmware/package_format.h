#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/command_frame.h"

namespace rcterm {

// Sizes and markers of the .pk4 layout: header, then blocks of id + data + sum, then the end
// marker and the package sum.
inline constexpr std::size_t kPackageHeaderSize = 5;
inline constexpr std::size_t kBlockSize = 1 + kFirmwareBlockSize + 4;
inline constexpr std::uint8_t kEndMarker = 0xFF;
inline constexpr std::array<std::uint8_t, 4> kHeaderTag = {'.', 'P', 'K', '1'};

using PackageHeader = std::array<std::uint8_t, kPackageHeaderSize>;

// The sum of the bytes, each taken as 0..255, modulo 2^32.
std::uint32_t ByteSum(std::span<const std::uint8_t> bytes);

// True when the first four header bytes are the tag; the fifth byte is never compared.
bool HasHeaderTag(const PackageHeader& header);

// XORs the header bytes with the key from the first one on, stopping at a byte that is already
// zero and after a byte that turns zero.
PackageHeader DescrambleHeader(PackageHeader header, std::uint8_t key);

// True when the header is plain, or when descrambling it with the key reveals the tag.
bool HeaderAccepted(const PackageHeader& header, std::uint8_t key);

}  // namespace rcterm
