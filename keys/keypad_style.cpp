#include "keys/keypad_style.h"

#include <QPalette>
#include <QWidget>

namespace rcterm {

namespace {

// 8 pt at the 96 dpi the layout was drawn for: the captions must fit the fixed 56 x 22 buttons
// whatever the screen's resolution, so the size is given in pixels.
constexpr int kEightPointPixels = 11;

QFont SansSerif(const QString& family) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kEightPointPixels);
    return font;
}

}  // namespace

QFont KeypadFormFont() {
    return SansSerif(QStringLiteral("MS Sans Serif"));
}

QFont KeypadButtonFont() {
    return SansSerif(QStringLiteral("Arial"));
}

void UseButtonFace(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace rcterm
