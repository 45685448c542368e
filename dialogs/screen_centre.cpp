/*
 * Centres windows on their current screen by moving the frame's top-left, with a dynamic property
 * on the widget marking it as placed once.
 */
#include "dialogs/screen_centre.h"

#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace rcterm {

void MoveToScreenCentre(QWidget& window) {
    if (const QScreen* display = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(display->geometry().center());
        window.move(frame.topLeft());
    }
}

void MoveToScreenCentreOnce(QWidget& window) {
    // The mark lives on the widget itself, so each window instance is centred once.
    constexpr const char* kPlaced = "rcterm.placedOnce";
    if (!window.property(kPlaced).toBool()) {
        window.setProperty(kPlaced, true);
        MoveToScreenCentre(window);
    }
}

}  // namespace rcterm
