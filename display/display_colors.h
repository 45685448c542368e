#pragma once

#include <cstddef>
#include <cstdint>

namespace rcterm {

// A 24-bit colour; the display image stores it as the three bytes blue, green, red.
struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb InkColor{0, 0, 0};
inline constexpr Rgb OfflineColor{187, 205, 180};  // Windows colour value 0xB4CDBB
inline constexpr Rgb OnlineColor{255, 255, 241};   // Windows colour value 0xF1FFFF

// Geometry of the display image: 8 rows of 40 cells of 6 x 8 pixels inside a 2-pixel margin.
inline constexpr int kImageWidth = 244;
inline constexpr int kImageHeight = 68;
inline constexpr int kImageMargin = 2;
inline constexpr int kCellWidth = 6;
inline constexpr int kCellHeight = 8;
inline constexpr int kScreenColumns = 40;
inline constexpr int kScreenRows = 8;
inline constexpr int kBytesPerPixel = 3;
inline constexpr int kImageRowBytes = kImageWidth * kBytesPerPixel;

// The screen at the start of every reply: one code per cell row by row, then one attribute
// byte per column whose bit r inverts the cell in row r.
inline constexpr std::size_t kScreenCodeBytes = kScreenColumns * kScreenRows;
inline constexpr std::size_t kScreenBytes = kScreenCodeBytes + kScreenColumns;

}  // namespace rcterm
