#pragma once

#include <QObject>
#include <cstdint>

#include "keys/key_codes.h"

namespace rcterm {

class ConnectionControl;
class MainActions;
class ModifierKeys;
class Prompts;
struct ProgramDescription;

// The handlers of the eighteen key actions: each sends its key code (or the combination code
// the held modifier makes of it), OFF after the user's confirmation, ON as a line pulse.
class KeyCommands final : public QObject {
    Q_OBJECT

  public:
    KeyCommands(const ProgramDescription& description, MainActions& actions,
                ConnectionControl& connection, Prompts& prompts, QObject* parent);

    // The full keypad, whose modifier buttons hold DISPLAY, OPERATE, POWER or CAT.
    void SetModifierKeys(ModifierKeys* modifiers) { modifiers_ = modifiers; }

    void ExecuteKey(KeyAction key);
    void actOffExecute();
    void actOnExecute();

  private:
    void SendKeyCode(std::uint8_t code);

    const ProgramDescription& description_;
    ConnectionControl& connection_;
    Prompts& prompts_;
    ModifierKeys* modifiers_ = nullptr;
};

}  // namespace rcterm
