#pragma once

#include <QImage>
#include <array>
#include <cstdint>

#include "display/display_colors.h"

namespace rcterm::test {

// The 244 x 68 picture a screen of 320 character codes and 40 inverse bytes should give, drawn
// here from the glyph table directly, on the given paper.
QImage ExpectedPicture(const std::array<std::uint8_t, 360>& screen, Rgb paper);

// Equal pixels, whatever the two images' formats.
bool SamePixels(const QImage& a, const QImage& b);

}  // namespace rcterm::test
