/*
 * Builds a keypad panel. The constructor gives it the button-face background, and AddButton
 * creates each KeypadButton as a child, keeps it in buttons_ and links its pressedInGroup signal
 * to KeepExclusive. When a button emits that signal, KeepExclusive unpresses the other pressed
 * buttons whose GroupIndex is 1. paintEvent draws the two-level bevel.
 */
#include "keys/keypad_panel.h"

#include <qdrawutil.h>

#include <QPainter>

#include "keys/keypad_button.h"
#include "keys/keypad_style.h"

namespace rcterm {

KeypadPanel::KeypadPanel(const char* name, const QRect& bounds, QWidget* parent) : QWidget(parent) {
    setObjectName(QLatin1String(name));
    setGeometry(bounds);
    UseButtonFace(*this);
}

KeypadButton* KeypadPanel::AddButton(const char* name, QAction& action, const QRect& bounds) {
    auto* button = new KeypadButton(action, this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(bounds);
    // The lambda captures the button so the slot knows which one fired; with the panel as context
    // object, the connection ends when the panel is destroyed.
    connect(button, &KeypadButton::pressedInGroup, this, [this, button] { KeepExclusive(button); });
    buttons_.push_back(button);
    return button;
}

void KeypadPanel::KeepExclusive(KeypadButton* pressed) {
    for (KeypadButton* other : buttons_) {
        // Only group 1 buttons are released; pressed buttons of other groups keep their state, and
        // the button that fired is skipped.
        if (other != pressed && other->GroupIndex() == 1 && other->IsPressed()) {
            other->SetPressed(false);
        }
    }
}

void KeypadPanel::paintEvent(QPaintEvent*) {
    // A lowered outer bevel around a raised inner one.
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), true, 1);
    qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
}

}  // namespace rcterm
