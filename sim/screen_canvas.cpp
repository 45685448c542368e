/*
 * Draws into a 360-byte screen payload: bytes 0 to 319 hold the 8 x 40 character cells row by row,
 * at row * 40 + column, and bytes 320 to 359 hold one attribute byte per column whose bit n marks
 * row n as inverse. Every write goes through inside(), so off-screen cells are skipped.
 */
#include "sim/screen_canvas.h"

#include <algorithm>
#include <cmath>

namespace rcterm::sim {

namespace {

constexpr std::size_t kAttributeStart = 320;

// Bar-graph pieces of the display's symbol set: end caps, and segments that are empty, half
// or fully filled, each with a short tick or, every fifth segment, a long one.
constexpr std::uint8_t kLeftCap = 0x81;
constexpr std::uint8_t kLeftCapFilled = 0x85;
constexpr std::uint8_t kRightCap = 0x84;
constexpr std::uint8_t kRightCapFilled = 0x8C;
constexpr std::uint8_t kEmpty = 0x82;
constexpr std::uint8_t kHalf = 0x86;
constexpr std::uint8_t kFull = 0x88;
constexpr std::uint8_t kEmptyMajor = 0x83;
constexpr std::uint8_t kHalfMajor = 0x89;
constexpr std::uint8_t kFullMajor = 0x8B;

std::uint8_t characterCode(char c) {
    const auto ascii = static_cast<unsigned char>(c);
    if (ascii < 0x20 || ascii > 0x7E) {
        // Text is stored as ASCII minus 0x20, so 'A' (0x41) becomes 0x21; anything outside
        // printable ASCII becomes '?'.
        return static_cast<std::uint8_t>('?' - 0x20);
    }
    return static_cast<std::uint8_t>(ascii - 0x20);
}

}  // namespace

ScreenCanvas::ScreenCanvas(const Screen& screen) : screen_(screen) {}

bool ScreenCanvas::inside(int row, int column) const {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
}

void ScreenCanvas::text(int row, int column, std::string_view ascii) {
    for (const char c : ascii) {
        if (inside(row, column)) {
            screen_[static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column)] =
                characterCode(c);
        }
        // The column advances even for clipped characters, so text starting at a negative column
        // shows only its later part.
        ++column;
    }
}

void ScreenCanvas::centred(int row, std::string_view ascii) {
    const int width = static_cast<int>(ascii.size());
    // Example: 11 characters start at column 14; text wider than 40 starts at 0 and is cut at the
    // right.
    text(row, std::max(0, (kColumns - width) / 2), ascii);
}

void ScreenCanvas::symbol(int row, int column, std::uint8_t code) {
    if (inside(row, column)) {
        screen_[static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column)] = code;
    }
}

void ScreenCanvas::invert(int row, int column, int width) {
    for (int c = column; c < column + width; ++c) {
        if (inside(row, c)) {
            screen_[kAttributeStart + static_cast<std::size_t>(c)] |=
                static_cast<std::uint8_t>(1U << row);
        }
    }
}

void ScreenCanvas::bar(int row, int column, int width, double fraction) {
    if (width < 3) {
        return;
    }
    const int segments = width - 2;
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // The fill is counted in half segments. Width 12 gives 10 segments; fraction 0.35 gives 7
    // halves, so segments 0 to 2 are full, 3 is half and the rest empty, the fifth with a long
    // tick; the right cap fills only at 20 halves.
    const int halves = static_cast<int>(std::lround(clamped * segments * 2));
    symbol(row, column, halves > 0 ? kLeftCapFilled : kLeftCap);
    for (int i = 0; i < segments; ++i) {
        const bool major = (i + 1) % 5 == 0;
        std::uint8_t code = major ? kEmptyMajor : kEmpty;
        if (halves >= 2 * (i + 1)) {
            code = major ? kFullMajor : kFull;
        } else if (halves == 2 * i + 1) {
            code = major ? kHalfMajor : kHalf;
        }
        symbol(row, column + 1 + i, code);
    }
    symbol(row, column + width - 1, halves >= 2 * segments ? kRightCapFilled : kRightCap);
}

}  // namespace rcterm::sim
