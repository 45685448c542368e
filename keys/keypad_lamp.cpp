/*
 * Shows a keypad lamp as a QLabel whose palette carries its state. SetLit picks the stored lit or
 * dark colour and hands it to Show, which writes the Window and WindowText roles; Color and
 * CaptionColor read those roles back. Show compares against those read-backs, so a repeated state
 * leaves the palette alone. paintEvent draws the label first, then a one-pixel black frame on top.
 */
#include "keys/keypad_lamp.h"

#include <QPainter>
#include <QPalette>

#include "keys/keypad_style.h"

namespace rcterm {

KeypadLamp::KeypadLamp(const char* name, const QString& caption, const QRect& bounds, QRgb lit,
                       QRgb dark, QWidget* parent)
    : QLabel(caption, parent), lit_(lit), dark_(dark) {
    setObjectName(QLatin1String(name));
    setGeometry(bounds);
    setFont(KeypadFormFont());
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(1, 1, 1, 1);
    setAutoFillBackground(true);
    // Every lamp starts dark, with dark_ and the silver caption written into its palette.
    SetLit(false);
}

void KeypadLamp::SetLit(bool lit) {
    Show(lit ? lit_ : dark_, lit);
}

void KeypadLamp::Show(QRgb background, bool lit) {
    // Every poll passes the lamps on; one that keeps its colours is not painted again.
    const QRgb caption = lit ? kCaptionLit : kCaptionDark;
    // Both colours must match to skip; a lamp shown in a third colour with the same caption is
    // still repainted.
    if (Color().rgb() == background && CaptionColor().rgb() == caption) {
        return;
    }
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor::fromRgb(background));
    colours.setColor(QPalette::WindowText, QColor::fromRgb(caption));
    setPalette(colours);
}

void KeypadLamp::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    // The border stays black whatever colour the caption has.
    QPainter painter(this);
    painter.setPen(Qt::black);
    // The rect is shrunk by one on the right and bottom because a one-pixel pen's drawRect reaches
    // one pixel past the given size; a 40 x 10 label gets its frame on pixels 0..39 by 0..9.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QColor KeypadLamp::Color() const {
    return palette().color(QPalette::Window);
}

QColor KeypadLamp::CaptionColor() const {
    return palette().color(QPalette::WindowText);
}

}  // namespace rcterm
