#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <ostream>
#include <vector>

#include "app/main_actions.h"
#include "keys/full_keypad.h"
#include "keys/key_codes.h"
#include "program/program_description.h"
#include "support/qt_input.h"

namespace rcterm {

class ModifierKeys;

namespace test {

// One execution of a key action, with the modifier the full keypad held at that moment: what
// the key commands would turn into a key code.
struct Trigger {
    KeyAction key;
    Modifier held = Modifier::None;

    friend bool operator==(const Trigger&, const Trigger&) = default;
};

void PrintTo(const Trigger& trigger, std::ostream* out);

// Records every execution of the eighteen key actions, in order.
class ActionRecorder {
  public:
    // modifiers may be null: everything is then recorded as held None.
    ActionRecorder(MainActions& actions, const ModifierKeys* modifiers);

    // The executions since the last call.
    std::vector<Trigger> Take();

  private:
    QObject context_;
    std::vector<Trigger> triggers_;
};

void EnableKeyActions(MainActions& actions, bool enabled);

// The object names of the window's pressed buttons, sorted.
QStringList PressedButtons(const QWidget& window);
// Releases every button of the window, as if all keys had been let go.
void ReleaseAll(QWidget& window);

// The full keypad of rcterm-serial over enabled key actions, shown and active, with a recorder
// that notes the modifier it holds at each execution.
class KeyFormTest : public testing::Test {
  protected:
    KeyFormTest();
    void SetUp() override;

    // The four modifier buttons with the modifier each one holds.
    struct ModifierButton {
        KeypadButton* button;
        Modifier modifier;
    };
    std::array<ModifierButton, 4> ModifierButtons() const;

    QWidget owner;
    MainActions actions{SerialProgram(), &owner};
    TKeyForm form{SerialProgram(), actions.keyActions, &owner};
    ActionRecorder recorder{actions, &form};
};

}  // namespace test
}  // namespace rcterm
