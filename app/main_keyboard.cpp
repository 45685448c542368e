#include "app/main_keyboard.h"

#include <QAction>

#include "app/connection_control.h"
#include "app/keypad_placement.h"
#include "app/main_actions.h"
#include "keys/basic_keypad.h"
#include "keys/full_keypad.h"

namespace rcterm {

namespace {

struct TypedKey {
    char character;
    KeyAction key;
};

// The minus keys of L, BAND and C come from Ctrl with the letter, through the keypads; F asks
// on key-up instead.
constexpr TypedKey kTypedKeys[] = {
    {'+', KeyAction::RightArrow}, {'-', KeyAction::LeftArrow}, {'A', KeyAction::Ant},
    {'B', KeyAction::BandPlus},   {'C', KeyAction::CPlus},     {'D', KeyAction::Display},
    {'I', KeyAction::Input},      {'L', KeyAction::LPlus},     {'N', KeyAction::On},
    {'O', KeyAction::Operate},    {'P', KeyAction::Power},     {'S', KeyAction::Set},
    {'T', KeyAction::CAT},        {'U', KeyAction::Tune},
};

}  // namespace

MainKeyboard::MainKeyboard(MainActions& actions, const ConnectionControl& connection,
                           KeypadPlacement& placement, TKeyForm& keyForm, TJKeypad& jKeypad)
    : actions_(actions),
      connection_(connection),
      placement_(placement),
      keyForm_(keyForm),
      jKeypad_(jKeypad) {}

void MainKeyboard::FormKeyDown(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (qtKey == Qt::Key_K) {
        placement_.BringVisibleKeypadToFront();
        return;
    }
    if (qtKey == Qt::Key_F) {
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
            if (!autoRepeat || action->autoRepeat()) {
                action->trigger();
            }
            return;
        }
    }
}

void MainKeyboard::FormKeyUp(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (qtKey == Qt::Key_F) {
        const bool asked = offKeyDown_;
        offKeyDown_ = false;
        QAction* off = actions_.Key(KeyAction::Off);
        if (asked && connection_.Online() && off->isEnabled()) {
            off->trigger();
        }
        return;
    }
    keyForm_.FormKeyUp(qtKey, modifiers);
    jKeypad_.FormKeyUp(qtKey, modifiers);
}

}  // namespace rcterm
