/*
 * Wires each key action to a handler and turns a press into one key code sent on the connection's
 * link. The constructor connects OFF and ON to their own handlers and every other key to
 * ExecuteKey. ExecuteKey asks the modifier keys which one is held and lets ResolveKey pick the
 * code.
 */
#include "app/key_commands.h"

#include <QAction>

#include "app/connection_control.h"
#include "app/main_actions.h"
#include "dialogs/prompts.h"
#include "keys/modifier_keys.h"
#include "link/command_frame.h"
#include "program/program_description.h"

namespace rcterm {

KeyCommands::KeyCommands(const ProgramDescription& description, MainActions& actions,
                         ConnectionControl& connection, Prompts& prompts, QObject* parent)
    : QObject(parent), description_(description), connection_(connection), prompts_(prompts) {
    for (KeyAction key : kAllKeyActions) {
        QAction* action = actions.Key(key);
        if (key == KeyAction::Off) {
            connect(action, &QAction::triggered, this, &KeyCommands::actOffExecute);
        } else if (key == KeyAction::On) {
            connect(action, &QAction::triggered, this, &KeyCommands::actOnExecute);
        } else {
            connect(action, &QAction::triggered, this, [this, key] { ExecuteKey(key); });
        }
    }
}

void KeyCommands::ExecuteKey(KeyAction key) {
    // Until SetModifierKeys gives a keypad, no modifier counts as held, so only plain codes go
    // out.
    const Modifier held = modifiers_ != nullptr ? modifiers_->Held() : Modifier::None;
    const KeyCommand command = ResolveKey(key, held);
    // The code goes out before the modifier is released.
    SendKeyCode(command.code);
    // Only the modifier held when the code was resolved is released, and only when the resolved
    // command asks for it.
    if (command.releaseModifier && modifiers_ != nullptr) {
        modifiers_->Release(held);
    }
}

void KeyCommands::actOffExecute() {
    if (prompts_.AskYesNo(QString::fromStdString(description_.messageCaption),
                          "Do you wish to switch the ZELTRA linear off?", false)) {
        SendKeyCode(kCodeOff);
    }
}

void KeyCommands::actOnExecute() {
    connection_.PowerOn();
}

void KeyCommands::SendKeyCode(std::uint8_t code) {
    // With no link, the code is dropped without a message, a confirmed OFF included.
    if (Transport* link = connection_.Link()) {
        SendKey(*link, description_.link, code);
    }
}

}  // namespace rcterm
