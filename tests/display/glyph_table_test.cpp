/*
 * Checks the 256-entry glyph table three ways: spot checks pin exact rows for a few codes, a hash
 * over every byte catches a change anywhere else, and a sweep requires each entry to be all-zero
 * exactly at the listed unused codes. Each glyph is eight row bytes, and no row may set bits 0x40
 * or 0x80.
 */
#include "display/glyph_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace rcterm {
namespace {

TEST(GlyphTable, SpotRowsMatchTheCharacterSet) {
    struct Case {
        std::uint8_t code;
        Glyph glyph;
    };
    // Codes are table indices, not ASCII: each character sits 0x20 below its ASCII code, so 'A'
    // (0x41) is at 0x21 and '!' (0x21) at 0x01.
    const Case cases[] = {
        {0x01, {0x04, 0x04, 0x04, 0x04, 0x00, 0x00, 0x04, 0x00}},  // '!'
        {0x21, {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x00}},  // 'A'
        {0x41, {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F, 0x00}},  // 'a'
        {0x59, {0x00, 0x00, 0x11, 0x11, 0x13, 0x0D, 0x01, 0x0E}},  // 'y', with its descender
        {0x5E, {0x08, 0x15, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}},  // '~', the last character
        {0x80, {0x00, 0x12, 0x12, 0x12, 0x12, 0x1D, 0x10, 0x10}},
        {0x95, {0x12, 0x38, 0x28, 0x2F, 0x28, 0x2F, 0x28, 0x38}},
        {0xB4, {0x3F, 0x00, 0x00, 0x00, 0x3E, 0x02, 0x04, 0x04}},
        {0xDF, {0x02, 0x02, 0x04, 0x3C, 0x00, 0x00, 0x00, 0x3F}},  // the last symbol
    };
    for (const Case& c : cases) {
        // int{} makes the code print as a number rather than as a raw character.
        EXPECT_EQ(GlyphTable[c.code], c.glyph) << "code " << int{c.code};
    }
}

// FNV-1a over all 2048 bytes in code order: any slip anywhere in the table changes it.
TEST(GlyphTable, WholeTableChecksum) {
    // Standard FNV-1a offset basis; the uint32_t arithmetic wraps modulo 2^32 as the algorithm
    // needs.
    std::uint32_t hash = 0x811C9DC5u;
    for (const Glyph& glyph : GlyphTable) {
        for (const std::uint8_t byte : glyph) {
            hash = (hash ^ byte) * 0x01000193u;
        }
    }
    // Any intended edit to the table changes this value, so it must be recomputed along with the
    // edit.
    EXPECT_EQ(hash, 0x6E224300u);
}

TEST(GlyphTable, BlankCodesAreExactlyTheUnusedOnes) {
    for (int code = 0; code < 256; ++code) {
        // Blank set: 0x00, 0x5F, the whole 0x60-0x7F range, 0xAF, 0xC2, and everything from 0xE0
        // to 0xFF.
        const bool listedBlank = code == 0x00 || code == 0x5F || (code >= 0x60 && code <= 0x7F) ||
                                 code == 0xAF || code == 0xC2 || code >= 0xE0;
        bool blank = true;
        for (const std::uint8_t row : GlyphTable[static_cast<std::size_t>(code)]) {
            // Stays true only if every one of the eight rows is zero.
            blank = blank && row == 0;
            // Keeps every glyph within six columns.
            EXPECT_EQ(row & 0xC0, 0) << "code " << code << " uses a seventh or eighth column";
        }
        EXPECT_EQ(blank, listedBlank) << "code " << code;
    }
}

}  // namespace
}  // namespace rcterm
