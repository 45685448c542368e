/*
 * Builds the fonts and label palettes of the connection dialogs' readouts, asking for one form
 * family by name after registering narrower fallback families for it once.
 */
#include "dialogs/readout_style.h"

#include <QPalette>

namespace rcterm {

namespace {

const QString kFormFamily = QStringLiteral("MS Sans Serif");

// Fonts of about the same width come first, so the captions still fit their fixed buttons.
void PreferNarrowSubstitutes() {
    // A function-local static runs the substitution list only on first use, however many fonts are
    // made afterwards.
    [[maybe_unused]] static const bool substituted = [] {
        QFont::insertSubstitutions(
            kFormFamily, {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                          QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")});
        return true;
    }();
}

QFont SansSerif(int pixelSize, bool bold) {
    PreferNarrowSubstitutes();
    QFont font(kFormFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace

QFont DialogFont() {
    return SansSerif(11, false);
}

void MakeReadout(QLabel& label, bool sunken) {
    label.setAlignment(Qt::AlignCenter);
    label.setTextFormat(Qt::PlainText);
    label.setFont(SansSerif(13, true));
    label.setAutoFillBackground(true);
    if (sunken) {
        label.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label.setLineWidth(1);
    }
    // autoFillBackground makes the label paint its Window colour, so black here becomes the
    // readout's background.
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, Qt::black);
    label.setPalette(palette);
    SetReadoutColor(label, kReadoutLime);
}

void SetReadoutColor(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

}  // namespace rcterm
