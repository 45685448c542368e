#include "dialogs/screen_centre.h"

#include <QScreen>
#include <QWidget>

namespace rcterm {

void MoveToScreenCentre(QWidget& window) {
    if (const QScreen* display = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(display->geometry().center());
        window.move(frame.topLeft());
    }
}

}  // namespace rcterm
