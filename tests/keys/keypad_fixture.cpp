/*
 * Shared helpers for the keypad tests. ActionRecorder connects to the triggered signal of every
 * key action and logs the key together with the modifier held at that moment. The free functions
 * enable the actions, and list or release the pressed keypad buttons of a window. KeyFormTest
 * enables the actions in its constructor, then shows the form in SetUp before each test body runs.
 */
#include "keypad_fixture.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <array>
#include <utility>

#include "keys/keypad_button.h"
#include "keys/modifier_keys.h"

namespace rcterm::test {

namespace {

// PrintTo indexes this array by the numeric value of KeyAction. Its order must therefore match the
// enum, with one name per action, as kKeyActionCount requires.
constexpr std::array<const char*, kKeyActionCount> kKeyNames = {
    "Input",   "Ant",   "LMinus",  "LPlus", "BandMinus", "BandPlus",
    "CMinus",  "CPlus", "Tune",    "Set",   "LeftArrow", "RightArrow",
    "Display", "Power", "Operate", "CAT",   "Off",       "On"};

// The "?" after the switch is reached only for a value outside the five named enumerators.
const char* ModifierName(Modifier modifier) {
    switch (modifier) {
        case Modifier::None:
            return "None";
        case Modifier::Display:
            return "Display";
        case Modifier::Operate:
            return "Operate";
        case Modifier::Power:
            return "Power";
        case Modifier::CAT:
            return "CAT";
    }
    return "?";
}

}  // namespace

// gtest uses this overload to print Trigger values in failure messages, for example as
// "Tune(Operate)".
void PrintTo(const Trigger& trigger, std::ostream* out) {
    *out << kKeyNames[static_cast<std::size_t>(trigger.key)] << "(" << ModifierName(trigger.held)
         << ")";
}

ActionRecorder::ActionRecorder(MainActions& actions, const ModifierKeys* modifiers) {
    for (KeyAction key : kAllKeyActions) {
        // context_ is the receiver, so the connections end when the recorder is destroyed and the
        // lambda never runs with a dangling this. The held modifier is read when the action fires,
        // not when it is connected.
        QObject::connect(actions.Key(key), &QAction::triggered, &context_, [this, key, modifiers] {
            triggers_.push_back({key, modifiers != nullptr ? modifiers->Held() : Modifier::None});
        });
    }
}

std::vector<Trigger> ActionRecorder::Take() {
    // std::exchange returns the collected triggers and leaves the vector empty, so each call
    // yields only the executions since the previous call.
    return std::exchange(triggers_, {});
}

void EnableKeyActions(MainActions& actions, bool enabled) {
    for (QAction* action : actions.keyActions) {
        action->setEnabled(enabled);
    }
}

QStringList PressedButtons(const QWidget& window) {
    QStringList names;
    for (const KeypadButton* button : window.findChildren<KeypadButton*>()) {
        if (button->IsPressed()) {
            names << button->objectName();
        }
    }
    // Sorting makes the result independent of the order in which findChildren returns the buttons.
    names.sort();
    return names;
}

void ReleaseAll(QWidget& window) {
    for (KeypadButton* button : window.findChildren<KeypadButton*>()) {
        button->Release();
    }
}

KeyFormTest::KeyFormTest() {
    // The actions are enabled here, before SetUp shows the form, so every key action is live when
    // a test body starts.
    EnableKeyActions(actions, true);
}

// Pairs each of the four modifier buttons of the form with the modifier it holds, so tests can
// loop over them.
std::array<KeyFormTest::ModifierButton, 4> KeyFormTest::ModifierButtons() const {
    return {{{form.sb_Display, Modifier::Display},
             {form.sb_Operate, Modifier::Operate},
             {form.sb_Power, Modifier::Power},
             {form.sb_CAT, Modifier::CAT}}};
}

void KeyFormTest::SetUp() {
    ShowWindow(form, true);
}

}  // namespace rcterm::test
