#include "keys/arrow_glyph.h"

#include <QPainter>
#include <QPolygon>
#include <array>

namespace rcterm {

namespace {

// A solid head with a short shaft; the right arrow is the mirror image of the left one. The
// offset is applied on screen, so the embossed highlight sits bottom right for both.
void DrawArrow(QPainter& painter, ArrowGlyph glyph, const QColor& color, QPoint offset) {
    painter.save();
    painter.translate(offset);
    if (glyph == ArrowGlyph::Right) {
        painter.translate(kArrowGlyphSize, 0);
        painter.scale(-1, 1);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(QPolygon({QPoint(3, 8), QPoint(9, 2), QPoint(9, 14)}));
    painter.drawRect(QRect(9, 6, 4, 5));
    painter.restore();
}

QImage MakeArrow(ArrowGlyph glyph, bool enabled) {
    QImage image(kArrowGlyphSize, kArrowGlyphSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (enabled) {
        DrawArrow(painter, glyph, Qt::black, QPoint(0, 0));
    } else {
        DrawArrow(painter, glyph, Qt::white, QPoint(1, 1));
        DrawArrow(painter, glyph, QColor(128, 128, 128), QPoint(0, 0));
    }
    painter.end();
    return image;
}

}  // namespace

const QImage& ArrowGlyphImage(ArrowGlyph glyph, bool enabled) {
    static const std::array<QImage, 4> images = {
        MakeArrow(ArrowGlyph::Left, true), MakeArrow(ArrowGlyph::Left, false),
        MakeArrow(ArrowGlyph::Right, true), MakeArrow(ArrowGlyph::Right, false)};
    static const QImage none;
    if (glyph == ArrowGlyph::None) {
        return none;
    }
    const std::size_t index = (glyph == ArrowGlyph::Right ? 2 : 0) + (enabled ? 0 : 1);
    return images[index];
}

}  // namespace rcterm
