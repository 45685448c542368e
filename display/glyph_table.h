#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rcterm {

// One glyph: byte k is pixel row k of the cell, top first; bit 5 (0x20) is the leftmost of the
// six pixel columns, bit 0 the rightmost, and a set bit is ink.
using Glyph = std::array<std::uint8_t, 8>;

inline constexpr std::size_t kGlyphCount = 256;

// The amplifier display's character set, indexed by character code: 0x00-0x5E are ASCII
// 0x20-0x7E, 0x80-0xDF the display's graphic symbols, every other code a blank glyph.
extern const std::array<Glyph, kGlyphCount> GlyphTable;

}  // namespace rcterm
