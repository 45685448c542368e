/*
 * Renders the amplifier's character cells into pixel rows owned by the image, in blue, green, red
 * order. A colour change rebuilds a table of 64 ready-made six-pixel rows, one per glyph bit
 * pattern, so each cell row is one memcpy. Every drawing path ends in DrawCellAt, which clips the
 * cell against the image. The public entry points record in shown_ what the image holds, which
 * lets ClearDisplay and DrawScreen skip redrawing identical content.
 */
#include "display/display_canvas.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace rcterm {
namespace {

constexpr std::uint8_t kGlyphRowMask = 0x3F;  // six pixel columns; bits 6 and 7 are not drawn
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr int kFirstMessageRow = 2;
constexpr int kLastMessageRow = 6;

// The bytes go in reverse of Rgb's field order, blue first.
void StorePixel(std::uint8_t* pixel, Rgb color) {
    pixel[0] = color.b;
    pixel[1] = color.g;
    pixel[2] = color.r;
}

}  // namespace

DisplayCanvas::DisplayCanvas(const RowPointers& rows) : rows_(rows) {
    if (std::find(rows_.begin(), rows_.end(), nullptr) != rows_.end()) {
        throw std::invalid_argument("display canvas: every pixel row needs its memory");
    }
    RebuildPatterns();
}

void DisplayCanvas::SetPaperColor(Rgb color) {
    paper_ = color;
    // A new colour makes the recorded content stale, so the next ClearDisplay or DrawScreen draws
    // again.
    shown_ = Shown::Unknown;
    RebuildPatterns();
}

void DisplayCanvas::SetInkColor(Rgb color) {
    ink_ = color;
    shown_ = Shown::Unknown;
    RebuildPatterns();
}

void DisplayCanvas::RebuildPatterns() {
    for (std::size_t bits = 0; bits < patterns_.size(); ++bits) {
        for (int j = 0; j < kCellWidth; ++j) {
            // Bit 5 is pixel 0: for bits = 0x21 pixels 0 and 5 are ink and the four between are
            // paper.
            const bool ink = (bits & (0x20u >> j)) != 0;
            StorePixel(patterns_[bits].data() + j * kBytesPerPixel, ink ? ink_ : paper_);
        }
    }
}

bool DisplayCanvas::ClearDisplay() {
    if (shown_ == Shown::Blank) {
        return false;
    }
    // Only row 0 is filled pixel by pixel; every other row is a copy of it.
    for (int x = 0; x < kImageWidth; ++x) {
        StorePixel(rows_[0] + x * kBytesPerPixel, paper_);
    }
    for (int y = 1; y < kImageHeight; ++y) {
        std::memcpy(rows_[y], rows_[0], kImageRowBytes);
    }
    shown_ = Shown::Blank;
    return true;
}

void DisplayCanvas::DrawCell(int column, int row, std::uint8_t attribute, std::uint8_t code) {
    shown_ = Shown::Unknown;
    DrawCellAt(column, row, attribute, code);
}

void DisplayCanvas::DrawCellAt(std::int64_t column, std::int64_t row, std::uint8_t attribute,
                               std::uint8_t code) {
    if ((attribute & kTextMode) != 0) {
        // Text codes shift down by 0x20, so 'A' (0x41) draws glyph 0x21; codes below 0x20 wrap
        // round to 0xE0 and above.
        code = static_cast<std::uint8_t>(code - 0x20);
    }
    // Any attribute bit besides text mode inverts: XOR with 0xFF swaps ink and paper, and the mask
    // then drops the two undrawn bits.
    const std::uint8_t invert = (attribute & 0x7F) != 0 ? 0xFF : 0x00;

    const std::int64_t left = kImageMargin + kCellWidth * column;
    const std::int64_t top = kImageMargin + kCellHeight * row;
    // Example: column 40 starts at x = 242 and keeps 2 pixels; column -1 starts at x = -4, keeps x
    // 0 to 1 and skips its first 12 bytes.
    const std::int64_t firstX = std::max<std::int64_t>(left, 0);
    const std::int64_t endX = std::min<std::int64_t>(left + kCellWidth, kImageWidth);
    const std::int64_t firstY = std::max<std::int64_t>(top, 0);
    const std::int64_t endY = std::min<std::int64_t>(top + kCellHeight, kImageHeight);
    if (firstX >= endX || firstY >= endY) {
        return;
    }

    const Glyph& glyph = GlyphTable[code];
    const auto skipBytes = static_cast<std::size_t>((firstX - left) * kBytesPerPixel);
    const auto copyBytes = static_cast<std::size_t>((endX - firstX) * kBytesPerPixel);
    for (std::int64_t y = firstY; y < endY; ++y) {
        const auto bits = static_cast<std::uint8_t>((glyph[y - top] ^ invert) & kGlyphRowMask);
        std::uint8_t* target = rows_[y] + firstX * kBytesPerPixel;
        if (copyBytes == kPatternBytes) {
            std::memcpy(target, patterns_[bits].data(), kPatternBytes);
        } else {
            std::memcpy(target, patterns_[bits].data() + skipBytes, copyBytes);
        }
    }
}

void DisplayCanvas::WriteText(int startColumn, int row, std::uint8_t attribute,
                              std::string_view text) {
    shown_ = Shown::Unknown;
    std::int64_t column = startColumn;
    std::int64_t line = row;
    // Without a NUL, find gives npos and substr keeps the whole text.
    for (const char ch : text.substr(0, text.find('\0'))) {
        const auto byte = static_cast<std::uint8_t>(ch);
        if (byte == kLineFeed) {
            ++line;
            // After a line feed the text goes on at column 0, not at startColumn.
            column = 0;
            continue;
        }
        DrawCellAt(column, line, attribute, byte);
        ++column;
    }
}

void DisplayCanvas::ClearMessageRows() {
    const std::string blankRow(kScreenColumns, ' ');
    for (int row = kFirstMessageRow; row <= kLastMessageRow; ++row) {
        // A text-mode space becomes code 0, and 0x80 alone does not invert, so each cell draws an
        // uninverted glyph 0.
        WriteText(0, row, kTextMode, blankRow);
    }
}

bool DisplayCanvas::DrawScreen(std::span<const std::uint8_t> screen) {
    if (screen.size() < kScreenBytes) {
        throw std::invalid_argument("display screen needs " + std::to_string(kScreenBytes) +
                                    " bytes, got " + std::to_string(screen.size()));
    }
    const std::span<const std::uint8_t> shown = screen.first(kScreenBytes);
    // shownScreen_ is compared only when the image holds a screen, which means a full draw filled
    // it.
    if (shown_ == Shown::Screen && std::equal(shown.begin(), shown.end(), shownScreen_.begin())) {
        return false;
    }
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            // Example: the cell in row 3, column 5 takes its code from byte 125 and is inverted
            // when bit 3 of byte 325 is set.
            const bool inverse = ((screen[kScreenCodeBytes + column] >> row) & 1) != 0;
            DrawCellAt(column, row, inverse ? kInverseVideo : 0,
                       screen[static_cast<std::size_t>(row * kScreenColumns + column)]);
        }
    }
    std::copy(shown.begin(), shown.end(), shownScreen_.begin());
    shown_ = Shown::Screen;
    return true;
}

}  // namespace rcterm
