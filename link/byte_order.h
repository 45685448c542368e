#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace rcterm {

// Little-endian reads with a bounds check; a read past the end throws std::out_of_range.
std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace rcterm
