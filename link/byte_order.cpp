/*
 * Reads little-endian 16- and 32-bit values from a byte span, each only after RequireBytes has
 * checked that the bytes it needs lie inside the span.
 */
#include "link/byte_order.h"

#include <stdexcept>

namespace rcterm {

namespace {

void RequireBytes(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
    // offset is tested first so that size - offset cannot wrap; with 3 bytes, offset 2 and width 2
    // fails since 3 - 2 = 1 < 2.
    if (offset > bytes.size() || bytes.size() - offset < width) {
        throw std::out_of_range("little-endian read past the end of the buffer");
    }
}

}  // namespace

std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    RequireBytes(bytes, offset, 2);
    // The first byte is the low one: 0x34 then 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    RequireBytes(bytes, offset, 4);
    // Each byte is widened to 32 bits before shifting, so the shift by 24 is done on an unsigned
    // value.
    return static_cast<std::uint32_t>(bytes[offset]) |
           (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

}  // namespace rcterm
