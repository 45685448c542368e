#pragma once

#include <vector>

#include "dialogs/keyboard_help.h"
#include "keys/key_codes.h"

class QMenuBar;

namespace rcterm {

class KeypadWindow;
class MainActions;

// What a key sends, from the key codes themselves: its code, the combination codes of the held
// modifiers, the question before OFF, the line pulse of ON.
QString KeySendsText(KeyAction key);

// The keyboard help, drawn from the tables the windows work by: the main window's typed keys and
// Ctrl letters, each keypad's buttons and their accelerators, and the menus and shortcuts of the
// actions.
std::vector<KeyHelpSection> KeyboardHelpSections(const MainActions& actions,
                                                 const QMenuBar& menuBar,
                                                 const KeypadWindow& fullKeypad,
                                                 const KeypadWindow& basicKeypad);

}  // namespace rcterm
