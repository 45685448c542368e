#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "display/display_colors.h"
#include "display/glyph_table.h"

namespace rcterm {

// Attribute bits of DrawCell and WriteText.
inline constexpr std::uint8_t kTextMode = 0x80;      // the code is ASCII, drawn as code - 0x20
inline constexpr std::uint8_t kInverseVideo = 0x01;  // any of bits 0-6 inverts the cell

// Draws glyphs and blank paper straight into the pixel rows of the 244 x 68 display image.
class DisplayCanvas {
  public:
    using RowPointers = std::array<std::uint8_t*, kImageHeight>;

    // rows[y] is pixel row y (0 = top): kImageRowBytes bytes, blue, green, red per pixel. The
    // memory belongs to the image and must outlive the canvas; the constructor draws nothing.
    // Throws std::invalid_argument when a row pointer is null.
    explicit DisplayCanvas(const RowPointers& rows);

    Rgb PaperColor() const { return paper_; }
    Rgb InkColor() const { return ink_; }
    void SetPaperColor(Rgb color);
    void SetInkColor(Rgb color);

    // Every pixel, margin included, to the paper colour. Returns false, drawing nothing, when
    // the image is blank in the current colours already.
    bool ClearDisplay();

    // One glyph at a cell position. Pixels outside the image are skipped, so column 40 or row 8
    // (and -1) reach into the margin and cells further out leave no trace.
    void DrawCell(int column, int row, std::uint8_t attribute, std::uint8_t code);

    // Cell by cell up to the first NUL; a line feed moves to column 0 of the next row. No
    // wrapping: what runs past the right edge is clipped like DrawCell.
    void WriteText(int startColumn, int row, std::uint8_t attribute, std::string_view text);

    // Rows 2 to 6 become 40 text-mode spaces each; rows 0, 1 and 7 keep what they show.
    void ClearMessageRows();

    // The amplifier's whole screen from the start of a reply: kScreenCodeBytes codes row by row,
    // then one attribute byte per column whose bit r inverts the cell in row r. Throws
    // std::invalid_argument when fewer than kScreenBytes bytes are given. Returns false, drawing
    // nothing, when the image shows this screen in the current colours already: a poll of a
    // screen that did not change costs no drawing, nor a paint of the window.
    bool DrawScreen(std::span<const std::uint8_t> screen);

  private:
    static constexpr int kPatternBytes = kCellWidth * kBytesPerPixel;

    // 64-bit positions: running columns and rows of WriteText may pass the range of int.
    void DrawCellAt(std::int64_t column, std::int64_t row, std::uint8_t attribute,
                    std::uint8_t code);
    void RebuildPatterns();

    // What the whole image shows; any other drawing, and a change of colour, makes it unknown.
    enum class Shown { Unknown, Blank, Screen };

    RowPointers rows_;
    Shown shown_ = Shown::Unknown;
    std::array<std::uint8_t, kScreenBytes> shownScreen_{};
    Rgb paper_ = OfflineColor;
    Rgb ink_ = rcterm::InkColor;
    // Each six-pixel glyph row in the current colours, so that drawing a cell row is one copy.
    std::array<std::array<std::uint8_t, kPatternBytes>, 64> patterns_{};
};

}  // namespace rcterm
