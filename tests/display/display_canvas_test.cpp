#include "display/display_canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rcterm {
namespace {

constexpr Glyph kA = {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x00};
constexpr Glyph kB = {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E, 0x00};
constexpr Glyph kC = {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E, 0x00};
constexpr Glyph kSmallA = {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F, 0x00};
constexpr Glyph kSymbol80 = {0x00, 0x12, 0x12, 0x12, 0x12, 0x1D, 0x10, 0x10};
constexpr Glyph kBlank = {};
constexpr Glyph kSolid = {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};

Glyph Inverted(Glyph glyph) {
    for (std::uint8_t& row : glyph) {
        row = static_cast<std::uint8_t>(~row & 0x3F);
    }
    return glyph;
}

int InkBits(const Glyph& glyph) {
    int count = 0;
    for (const std::uint8_t row : glyph) {
        count += std::popcount(row);
    }
    return count;
}

// A 244 x 68 image whose rows are separate allocations with guard bytes on both sides, filled
// with junk, so that writing past a row, assuming contiguous rows or skipping a pixel shows.
class CanvasTest : public testing::Test {
  protected:
    static constexpr int kGuard = 8;
    static constexpr std::uint8_t kJunk = 0x5A;

    CanvasTest() : rows_(kImageHeight, Row(kImageRowBytes + 2 * kGuard, kJunk)), canvas_(Rows()) {}

    void TearDown() override {
        for (const Row& row : rows_) {
            for (int i = 0; i < kGuard; ++i) {
                ASSERT_EQ(row[i], kJunk) << "written before a row";
                ASSERT_EQ(row[row.size() - 1 - i], kJunk) << "written past a row";
            }
        }
    }

    const std::uint8_t* PixelBytes(int x, int y) const {
        return rows_[y].data() + kGuard + x * kBytesPerPixel;
    }

    Rgb Pixel(int x, int y) const {
        const std::uint8_t* p = PixelBytes(x, y);
        return Rgb{p[2], p[1], p[0]};
    }

    // True for ink; anything that is neither ink nor paper fails the test.
    bool Ink(int x, int y) const {
        const Rgb pixel = Pixel(x, y);
        EXPECT_TRUE(pixel == canvas_.InkColor() || pixel == canvas_.PaperColor())
            << "pixel " << x << "," << y << " is neither ink nor paper";
        return pixel == canvas_.InkColor();
    }

    Glyph CellBits(int column, int row) const {
        Glyph bits{};
        for (int k = 0; k < kCellHeight; ++k) {
            for (int j = 0; j < kCellWidth; ++j) {
                if (Ink(kImageMargin + kCellWidth * column + j,
                        kImageMargin + kCellHeight * row + k)) {
                    bits[k] = static_cast<std::uint8_t>(bits[k] | (0x20 >> j));
                }
            }
        }
        return bits;
    }

    int InkPixels() const {
        int count = 0;
        for (int y = 0; y < kImageHeight; ++y) {
            for (int x = 0; x < kImageWidth; ++x) {
                count += Ink(x, y) ? 1 : 0;
            }
        }
        return count;
    }

    bool AllPaper(Rgb paper) const {
        for (int y = 0; y < kImageHeight; ++y) {
            for (int x = 0; x < kImageWidth; ++x) {
                if (!(Pixel(x, y) == paper)) {
                    return false;
                }
            }
        }
        return true;
    }

    using Row = std::vector<std::uint8_t>;
    std::vector<Row> rows_;
    DisplayCanvas canvas_;

  private:
    DisplayCanvas::RowPointers Rows() {
        DisplayCanvas::RowPointers rows{};
        for (int y = 0; y < kImageHeight; ++y) {
            rows[y] = rows_[y].data() + kGuard;
        }
        return rows;
    }
};

TEST_F(CanvasTest, ClearAndAnEmptyScreenLeaveOnlyPaper) {
    EXPECT_EQ(canvas_.PaperColor(), OfflineColor);
    EXPECT_EQ(canvas_.InkColor(), InkColor);
    canvas_.ClearDisplay();
    EXPECT_TRUE(AllPaper(OfflineColor));

    // Going online, and the zeroed reply buffer before the first reply: paper everywhere.
    canvas_.SetPaperColor(OnlineColor);
    canvas_.ClearDisplay();
    EXPECT_TRUE(AllPaper(OnlineColor));
    const std::array<std::uint8_t, kScreenBytes> zeroed{};
    canvas_.DrawScreen(zeroed);
    EXPECT_TRUE(AllPaper(OnlineColor));
}

TEST_F(CanvasTest, PixelsAreStoredBlueGreenRedInTheCurrentColours) {
    canvas_.ClearDisplay();
    EXPECT_EQ(std::vector<std::uint8_t>(PixelBytes(0, 0), PixelBytes(1, 0)),
              (std::vector<std::uint8_t>{180, 205, 187}));

    canvas_.SetPaperColor(Rgb{10, 20, 30});
    canvas_.SetInkColor(Rgb{1, 2, 3});
    canvas_.DrawCell(0, 0, kInverseVideo, 0x00);
    EXPECT_EQ(std::vector<std::uint8_t>(PixelBytes(2, 2), PixelBytes(3, 2)),
              (std::vector<std::uint8_t>{3, 2, 1}));
    canvas_.DrawCell(0, 0, 0, 0x00);
    EXPECT_EQ(std::vector<std::uint8_t>(PixelBytes(7, 9), PixelBytes(8, 9)),
              (std::vector<std::uint8_t>{30, 20, 10}));
}

TEST_F(CanvasTest, CodeAndAttributeChooseTheGlyph) {
    struct Case {
        std::uint8_t code;
        std::uint8_t attribute;
        Glyph expected;
    };
    const Case cases[] = {
        {0x21, 0x00, kA},  // the amplifier's codes are glyph indices
        {0x41, 0x00, kSmallA},
        {0x80, 0x00, kSymbol80},
        {0x41, kTextMode, kA},  // text mode: ASCII minus 0x20
        {0x61, kTextMode, kSmallA},
        {0x10, kTextMode, kBlank},   // wraps to 0xF0
        {0x00, 0x01, kSolid},        // inverse blank: a solid block
        {0x21, 0x40, Inverted(kA)},  // any of bits 0-6 inverts
        {0x41, 0x81, Inverted(kA)},  // text mode and inverse together
        {0x20, kTextMode | 0x02, kSolid},
    };
    for (const Case& c : cases) {
        canvas_.ClearDisplay();
        canvas_.DrawCell(10, 3, c.attribute, c.code);
        EXPECT_EQ(CellBits(10, 3), c.expected)
            << "code " << int{c.code} << " attribute " << int{c.attribute};
    }
    for (int code : {0x60, 0x6F, 0x7F, 0xAF, 0xC2, 0xE0, 0xFF}) {
        canvas_.ClearDisplay();
        canvas_.DrawCell(10, 3, 0, static_cast<std::uint8_t>(code));
        EXPECT_EQ(InkPixels(), 0) << "code " << code;
    }
}

TEST_F(CanvasTest, AttributeBitRInvertsOnlyRowR) {
    std::array<std::uint8_t, kScreenBytes> screen{};
    std::fill_n(screen.begin(), kScreenCodeBytes, std::uint8_t{0x21});
    for (int r = 0; r < kScreenRows; ++r) {
        screen[kScreenCodeBytes + 5] = static_cast<std::uint8_t>(1u << r);
        canvas_.ClearDisplay();
        canvas_.DrawScreen(screen);
        for (int row = 0; row < kScreenRows; ++row) {
            EXPECT_EQ(CellBits(5, row), row == r ? Inverted(kA) : kA)
                << "bit " << r << " row " << row;
            EXPECT_EQ(CellBits(4, row), kA);
            EXPECT_EQ(CellBits(6, row), kA);
        }
    }
}

// A solid block (inverse code 0) shows exactly which pixels a cell reaches.
TEST_F(CanvasTest, CellsAreClippedPixelByPixel) {
    struct Case {
        int column;
        int row;
        int left, top, right, bottom;  // expected ink, right and bottom exclusive
    };
    const Case cases[] = {
        {0, 0, 2, 2, 8, 10},
        {39, 7, 236, 58, 242, 66},
        {40, 0, 242, 2, 244, 10},  // two pixel columns into the right margin
        {0, 8, 2, 66, 8, 68},      // two pixel rows into the bottom margin
        {40, 8, 242, 66, 244, 68},
        {-1, 0, 0, 2, 2, 10},  // the last two pixel columns into the left margin
        {0, -1, 2, 0, 8, 2},
        {41, 0, 0, 0, 0, 0},
        {0, 9, 0, 0, 0, 0},
        {-2, 3, 0, 0, 0, 0},
        {3, -2, 0, 0, 0, 0},
        {INT_MAX, INT_MAX, 0, 0, 0, 0},
        {INT_MIN, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        canvas_.ClearDisplay();
        canvas_.DrawCell(c.column, c.row, kInverseVideo, 0x00);
        int wrong = 0;
        for (int y = 0; y < kImageHeight; ++y) {
            for (int x = 0; x < kImageWidth; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                wrong += Ink(x, y) != inside ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "cell " << c.column << "," << c.row;
    }

    // A cut glyph keeps its own pixels: the left margin shows the last two pixel columns of the
    // A, the top margin its last two pixel rows.
    canvas_.ClearDisplay();
    canvas_.DrawCell(-1, 0, 0, 0x21);
    canvas_.DrawCell(0, -1, 0, 0x21);
    for (int k = 0; k < kCellHeight; ++k) {
        EXPECT_EQ(Ink(0, 2 + k), (kA[k] & 0x02) != 0) << "glyph row " << k;
        EXPECT_EQ(Ink(1, 2 + k), (kA[k] & 0x01) != 0) << "glyph row " << k;
    }
    for (int j = 0; j < kCellWidth; ++j) {
        EXPECT_EQ(Ink(2 + j, 0), (kA[6] & (0x20 >> j)) != 0) << "pixel column " << j;
        EXPECT_EQ(Ink(2 + j, 1), (kA[7] & (0x20 >> j)) != 0) << "pixel column " << j;
    }
}

TEST_F(CanvasTest, WriteTextIsClippedNotWrapped) {
    canvas_.ClearDisplay();
    canvas_.WriteText(38, 0, kTextMode, "ABC");
    EXPECT_EQ(CellBits(38, 0), kA);
    EXPECT_EQ(CellBits(39, 0), kB);
    // Of the C only its first two pixel columns remain, at x = 242 and 243.
    int marginInk = 0;
    for (int k = 0; k < kCellHeight; ++k) {
        EXPECT_FALSE(Ink(242, 2 + k));
        EXPECT_EQ(Ink(243, 2 + k), (kC[k] & 0x10) != 0) << "glyph row " << k;
        marginInk += Ink(243, 2 + k) ? 1 : 0;
    }
    EXPECT_EQ(InkPixels(), InkBits(kA) + InkBits(kB) + marginInk);
}

TEST_F(CanvasTest, WriteTextStopsAtNulAndLineFeedStartsTheNextRow) {
    canvas_.ClearDisplay();
    canvas_.WriteText(5, 1, kTextMode, std::string_view("AB\nC\0D", 6));
    EXPECT_EQ(CellBits(5, 1), kA);
    EXPECT_EQ(CellBits(6, 1), kB);
    EXPECT_EQ(CellBits(0, 2), kC);
    EXPECT_EQ(InkPixels(), InkBits(kA) + InkBits(kB) + InkBits(kC));

    // Running columns and rows past the range of int leave no trace and do not overflow.
    canvas_.WriteText(INT_MAX, INT_MAX, kTextMode | kInverseVideo, "AB\nCD");
    EXPECT_EQ(InkPixels(), InkBits(kA) + InkBits(kB) + InkBits(kC));
}

TEST_F(CanvasTest, ProgressLinesReplaceOnlyTheMessageRows) {
    // Every cell solid ink: inverse code 0 in all eight rows.
    std::array<std::uint8_t, kScreenBytes> screen{};
    std::fill(screen.begin() + kScreenCodeBytes, screen.end(), std::uint8_t{0xFF});
    canvas_.SetPaperColor(OnlineColor);
    canvas_.ClearDisplay();
    canvas_.DrawScreen(screen);

    canvas_.ClearMessageRows();
    for (int column = 0; column < kScreenColumns; ++column) {
        for (int row = 0; row < kScreenRows; ++row) {
            EXPECT_EQ(CellBits(column, row), row >= 2 && row <= 6 ? kBlank : kSolid)
                << "cell " << column << "," << row;
        }
    }

    const std::string first = "Programming block  17 of  60    ~{|}@Zz!";
    const std::string second = "Verify: 0123456789 abcdefghijklmnopqrstu";
    ASSERT_EQ(first.size(), 40u);
    ASSERT_EQ(second.size(), 40u);
    canvas_.WriteText(0, 3, kTextMode, first + "\n" + second);
    for (int column = 0; column < kScreenColumns; ++column) {
        EXPECT_EQ(CellBits(column, 3), GlyphTable[static_cast<std::uint8_t>(first[column] - 0x20)]);
        EXPECT_EQ(CellBits(column, 4),
                  GlyphTable[static_cast<std::uint8_t>(second[column] - 0x20)]);
        EXPECT_EQ(CellBits(column, 2), kBlank);
        EXPECT_EQ(CellBits(column, 5), kBlank);
        EXPECT_EQ(CellBits(column, 1), kSolid);
        EXPECT_EQ(CellBits(column, 7), kSolid);
    }
}

// A poll of the screen the image shows already draws nothing (and so paints nothing); whatever
// was drawn since, a change of colour, or any other byte of the screen, draws it again.
TEST_F(CanvasTest, TheSameScreenAgainDrawsNothingUnlessTheImageChangedSince) {
    std::array<std::uint8_t, kScreenBytes> screen{};
    screen[0] = 0x21;                     // A at the top left
    screen[kScreenCodeBytes + 1] = 0x01;  // an inverse cell beside it
    canvas_.SetPaperColor(OnlineColor);
    EXPECT_TRUE(canvas_.ClearDisplay());
    EXPECT_FALSE(canvas_.ClearDisplay());
    EXPECT_TRUE(canvas_.DrawScreen(screen));
    const std::vector<Row> drawn = rows_;
    EXPECT_FALSE(canvas_.DrawScreen(screen));

    struct Between {
        const char* name;
        std::function<void()> change;
    };
    const Rgb ink = canvas_.InkColor();
    const Between cases[] = {
        {"a cell", [&] { canvas_.DrawCell(5, 5, 0, 0x21); }},
        {"a text", [&] { canvas_.WriteText(0, 3, kTextMode, "TEXT"); }},
        {"the message rows", [&] { canvas_.ClearMessageRows(); }},
        {"a clear", [&] { EXPECT_TRUE(canvas_.ClearDisplay()); }},
        {"the paper colour and back",
         [&] {
             canvas_.SetPaperColor(OfflineColor);
             canvas_.SetPaperColor(OnlineColor);
         }},
        {"the ink colour and back",
         [&] {
             canvas_.SetInkColor(Rgb{1, 2, 3});
             canvas_.SetInkColor(ink);
         }},
    };
    for (const Between& between : cases) {
        between.change();
        EXPECT_TRUE(canvas_.DrawScreen(screen)) << between.name;
        EXPECT_EQ(rows_, drawn) << between.name;
        EXPECT_FALSE(canvas_.DrawScreen(screen)) << between.name;
    }

    // The last code and the last attribute byte count as much as the first.
    for (const std::size_t at : {kScreenCodeBytes - 1, kScreenBytes - 1}) {
        std::array<std::uint8_t, kScreenBytes> changed = screen;
        changed[at] ^= 0x01;
        EXPECT_TRUE(canvas_.DrawScreen(changed)) << at;
        EXPECT_NE(rows_, drawn) << at;
        EXPECT_TRUE(canvas_.DrawScreen(screen)) << at;
        EXPECT_EQ(rows_, drawn) << at;
    }

    // A new colour shows at the next screen, however unchanged the screen is.
    canvas_.SetInkColor(Rgb{1, 2, 3});
    EXPECT_TRUE(canvas_.DrawScreen(screen));
    EXPECT_EQ(CellBits(0, 0), kA);
    EXPECT_EQ(Pixel(kImageMargin + 2, kImageMargin), (Rgb{1, 2, 3}));  // ink of the top of A
}

TEST_F(CanvasTest, DrawScreenReadsCodesThenColumnAttributesAndRefusesShortScreens) {
    std::array<std::uint8_t, 4096> replyBuffer{};
    replyBuffer[40 * 7 + 39] = 0x21;           // bottom right: A
    replyBuffer[40 * 2 + 0] = 0x80;            // row 2, column 0: a symbol
    replyBuffer[kScreenCodeBytes + 0] = 0x04;  // inverts row 2 of column 0
    replyBuffer[kScreenBytes] = 0xFF;          // past the screen: not read
    canvas_.ClearDisplay();
    canvas_.DrawScreen(replyBuffer);
    EXPECT_EQ(CellBits(39, 7), kA);
    EXPECT_EQ(CellBits(0, 2), Inverted(kSymbol80));
    EXPECT_EQ(InkPixels(), InkBits(kA) + InkBits(Inverted(kSymbol80)));

    canvas_.ClearDisplay();
    EXPECT_THROW(canvas_.DrawScreen(std::span(replyBuffer).first(kScreenBytes - 1)),
                 std::invalid_argument);
    EXPECT_EQ(InkPixels(), 0);

    DisplayCanvas::RowPointers missing{};
    EXPECT_THROW(DisplayCanvas{missing}, std::invalid_argument);
}

}  // namespace
}  // namespace rcterm
