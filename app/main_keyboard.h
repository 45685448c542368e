#pragma once

#include <QChar>
#include <Qt>

#include "keys/key_codes.h"

namespace rcterm {

// A character typed in the main window and the key action it executes. The minus keys of L,
// BAND and C come from Ctrl with the letter, through the keypads (kSteppingLetters); F asks on
// key-up instead.
struct TypedKey {
    char character;
    KeyAction key;
};
inline constexpr TypedKey kTypedKeys[] = {
    {'+', KeyAction::RightArrow}, {'-', KeyAction::LeftArrow}, {'A', KeyAction::Ant},
    {'B', KeyAction::BandPlus},   {'C', KeyAction::CPlus},     {'D', KeyAction::Display},
    {'I', KeyAction::Input},      {'L', KeyAction::LPlus},     {'N', KeyAction::On},
    {'O', KeyAction::Operate},    {'P', KeyAction::Power},     {'S', KeyAction::Set},
    {'T', KeyAction::CAT},        {'U', KeyAction::Tune},
};
// Released, with any modifiers, asks to switch the amplifier off.
inline constexpr int kOffKey = Qt::Key_F;
// Brings the visible keypad window to the front.
inline constexpr int kFrontKey = Qt::Key_K;

class ConnectionControl;
class KeypadPlacement;
class MainActions;
class TJKeypad;
class TKeyForm;

// The PC keyboard as the amplifier's front panel while the main window is active: typed
// characters execute the key actions, F asks to switch off, K brings a keypad to the front, and
// every other key goes to both keypads, which show their buttons pressed.
class MainKeyboard final {
  public:
    MainKeyboard(MainActions& actions, const ConnectionControl& connection,
                 KeypadPlacement& placement, TKeyForm& keyForm, TJKeypad& jKeypad);

    // Every key-down that no shortcut of the main window took, auto-repeated ones included.
    void FormKeyDown(int qtKey, Qt::KeyboardModifiers modifiers);
    // Every character a key-down typed without Ctrl or Alt. A repeat of a held key reaches only
    // the actions that repeat.
    void FormKeyPress(QChar key, bool autoRepeat = false);
    // Once when a key is let go.
    void FormKeyUp(int qtKey, Qt::KeyboardModifiers modifiers);

  private:
    MainActions& actions_;
    const ConnectionControl& connection_;
    KeypadPlacement& placement_;
    TKeyForm& keyForm_;
    TJKeypad& jKeypad_;
    // A shortcut that takes Ctrl+F (Freeze) keeps the key-down from this window; the key-up
    // comes all the same and must not ask to switch off.
    bool offKeyDown_ = false;
};

}  // namespace rcterm
