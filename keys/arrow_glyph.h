#pragma once

#include <QImage>

namespace rcterm {

// Which arrow a keypad button shows beside its caption: left before the text, right after it.
enum class ArrowGlyph { None, Left, Right };

// The 16 x 16 arrow image of a stepping button; the disabled image is embossed grey like the
// button's greyed caption.
const QImage& ArrowGlyphImage(ArrowGlyph glyph, bool enabled);

inline constexpr int kArrowGlyphSize = 16;

}  // namespace rcterm
