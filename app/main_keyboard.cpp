/*
 * Routes the main window's key events. Key-downs and key-ups go to both keypads, except K, which
 * brings the visible keypad forward, and the release of F, which may trigger Off. Typed characters
 * trigger the matching key action from kTypedKeys. The off request needs the F key-down to reach
 * this class before its key-up.
 */
#include "app/main_keyboard.h"

#include <QAction>

#include "app/connection_control.h"
#include "app/keypad_placement.h"
#include "app/main_actions.h"
#include "keys/basic_keypad.h"
#include "keys/full_keypad.h"

namespace rcterm {

MainKeyboard::MainKeyboard(MainActions& actions, const ConnectionControl& connection,
                           KeypadPlacement& placement, TKeyForm& keyForm, TJKeypad& jKeypad)
    : actions_(actions),
      connection_(connection),
      placement_(placement),
      keyForm_(keyForm),
      jKeypad_(jKeypad) {}

void MainKeyboard::FormKeyDown(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (qtKey == kFrontKey) {
        placement_.BringVisibleKeypadToFront();
        return;
    }
    if (qtKey == kOffKey) {
        offKeyDown_ = true;
    }
    keyForm_.FormKeyDown(qtKey, modifiers);
    jKeypad_.FormKeyDown(qtKey, modifiers);
}

void MainKeyboard::FormKeyPress(QChar key, bool autoRepeat) {
    const QChar upper = key.toUpper();
    for (const TypedKey& typed : kTypedKeys) {
        if (upper == QLatin1Char(typed.character)) {
            QAction* action = actions_.Key(typed.key);
            // A repeat triggers only actions that auto-repeat, so holding N sends On once.
            if (!autoRepeat || action->autoRepeat()) {
                action->trigger();
            }
            return;
        }
    }
}

void MainKeyboard::FormKeyUp(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (qtKey == kOffKey) {
        const bool asked = offKeyDown_;
        offKeyDown_ = false;
        QAction* off = actions_.Key(KeyAction::Off);
        // A key-up without its key-down, as after Ctrl+F, or one while offline, triggers nothing.
        if (asked && connection_.Online() && off->isEnabled()) {
            off->trigger();
        }
        return;
    }
    keyForm_.FormKeyUp(qtKey, modifiers);
    jKeypad_.FormKeyUp(qtKey, modifiers);
}

}  // namespace rcterm
