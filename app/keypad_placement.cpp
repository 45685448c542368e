#include "app/keypad_placement.h"

#include <QAction>
#include <QWidget>

#include "app/main_actions.h"
#include "app/screen_fit.h"
#include "program/program_description.h"

namespace rcterm {

namespace {

// The wait window sits over the display, clear of the menu.
constexpr int kWaitOffsetX = 8;
constexpr int kWaitOffsetY = 50;

void BringToFrontIfVisible(QWidget& window) {
    if (window.isVisible()) {
        window.raise();
        window.activateWindow();
    }
}

}  // namespace

KeypadPlacement::KeypadPlacement(const ProgramDescription& description, MainActions& actions,
                                 QWidget& mainWindow, QWidget& keyForm, QWidget& jKeypad,
                                 QWidget& waitForm)
    : description_(description),
      actions_(actions),
      mainWindow_(mainWindow),
      keyForm_(keyForm),
      jKeypad_(jKeypad),
      waitForm_(waitForm) {}

void KeypadPlacement::actHomeExecute() {
    mainWindow_.move(0, 0);
    actParkExecute();
}

void KeypadPlacement::actParkExecute() {
    // Positions are those of the outer frames, as move() takes them. Below a main window at the
    // screen's bottom a keypad stays where it can still be reached.
    const QRect main = mainWindow_.frameGeometry();
    const QPoint below(main.left(), main.top() + main.height());
    const QList<QRect> screens = AvailableScreenAreas();
    keyForm_.move(PlaceOnScreens(below, keyForm_.frameGeometry().size(), screens));
    BringToFrontIfVisible(keyForm_);
    jKeypad_.move(PlaceOnScreens(below, jKeypad_.frameGeometry().size(), screens));
    BringToFrontIfVisible(jKeypad_);
    waitForm_.move(main.left() + kWaitOffsetX, main.top() + kWaitOffsetY);
    BringToFrontIfVisible(waitForm_);
}

void KeypadPlacement::actKeypadExecute() {
    Switch(keyForm_, actions_.actKeypad, jKeypad_, actions_.actJKeypad);
}

void KeypadPlacement::actJKeypadExecute() {
    Switch(jKeypad_, actions_.actJKeypad, keyForm_, actions_.actKeypad);
}

void KeypadPlacement::KeyFormCloseBox() {
    CloseBox(keyForm_, actions_.actKeypad, jKeypad_, actions_.actJKeypad);
}

void KeypadPlacement::JKeypadCloseBox() {
    CloseBox(jKeypad_, actions_.actJKeypad, keyForm_, actions_.actKeypad);
}

void KeypadPlacement::BringVisibleKeypadToFront() {
    if (keyForm_.isVisible()) {
        BringToFrontIfVisible(keyForm_);
    } else {
        BringToFrontIfVisible(jKeypad_);
    }
}

void KeypadPlacement::Switch(QWidget& window, QAction* action, QWidget& other,
                             QAction* otherAction) {
    if (window.isVisible()) {
        window.hide();
        action->setChecked(false);
        if (description_.keypadsPassPosition) {
            // The other keypad shows up here when it is next shown.
            other.move(window.pos());
        }
        return;
    }
    window.move(other.pos());
    if (description_.keypadsPassPosition) {
        other.hide();
        window.show();
    } else {
        window.show();
        other.hide();
    }
    action->setChecked(true);
    otherAction->setChecked(false);
}

void KeypadPlacement::CloseBox(QWidget& window, QAction* action, QWidget& other,
                               QAction* otherAction) {
    if (description_.keypadsPassPosition) {
        Switch(window, action, other, otherAction);
    }
    // The close box hides the window in any case.
    action->setChecked(false);
}

}  // namespace rcterm
