/*
 * Renders a 360-byte screen as the display should show it, eight rows of forty six-by-eight glyph
 * cells on paper, and compares images by colour.
 */
#include "app/expected_picture.h"

#include <QColor>

#include "display/glyph_table.h"

namespace rcterm::test {

QImage ExpectedPicture(const std::array<std::uint8_t, 360>& screen, Rgb paper) {
    QImage image(244, 68, QImage::Format_RGB888);
    image.fill(QColor(paper.r, paper.g, paper.b));
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 40; ++c) {
            const std::uint8_t code = screen[40 * r + c];
            // Bytes 320 to 359 hold one byte per column whose bit r inverts that column's cell in
            // row r.
            const bool inverse = (screen[320 + c] >> r) & 1;
            for (int k = 0; k < 8; ++k) {
                for (int j = 0; j < 6; ++j) {
                    const bool ink = ((GlyphTable[code][k] >> (5 - j)) & 1) != inverse;
                    // A two-pixel margin: 2 + 6 x 40 = 242 and 2 + 8 x 8 = 66 leave two pixels on
                    // each far side.
                    image.setPixelColor(2 + 6 * c + j, 2 + 8 * r + k,
                                        ink ? QColor(0, 0, 0) : QColor(paper.r, paper.g, paper.b));
                }
            }
        }
    }
    return image;
}

bool SamePixels(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_RGB888) == b.convertToFormat(QImage::Format_RGB888);
}

}  // namespace rcterm::test
