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

constexpr std::array<const char*, kKeyActionCount> kKeyNames = {
    "Input",   "Ant",   "LMinus",  "LPlus", "BandMinus", "BandPlus",
    "CMinus",  "CPlus", "Tune",    "Set",   "LeftArrow", "RightArrow",
    "Display", "Power", "Operate", "CAT",   "Off",       "On"};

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

void SendKey(QWidget& window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             const QString& text, bool autoRepeat) {
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(&window, &event);
}

QPoint InWindow(QWidget& control, QPoint local) {
    return control.mapTo(control.window(), local);
}

}  // namespace

void PrintTo(const Trigger& trigger, std::ostream* out) {
    *out << kKeyNames[static_cast<std::size_t>(trigger.key)] << "(" << ModifierName(trigger.held)
         << ")";
}

ActionRecorder::ActionRecorder(MainActions& actions, const ModifierKeys* modifiers) {
    for (KeyAction key : kAllKeyActions) {
        QObject::connect(actions.Key(key), &QAction::triggered, &context_, [this, key, modifiers] {
            triggers_.push_back({key, modifiers != nullptr ? modifiers->Held() : Modifier::None});
        });
    }
}

std::vector<Trigger> ActionRecorder::Take() {
    return std::exchange(triggers_, {});
}

void EnableKeyActions(MainActions& actions, bool enabled) {
    for (QAction* action : actions.keyActions) {
        action->setEnabled(enabled);
    }
}

void ShowWindow(QWidget& window, bool activate) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (activate) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
}

void KeyDown(QWidget& window, int key, Qt::KeyboardModifiers modifiers, const QString& text,
             bool autoRepeat) {
    SendKey(window, QEvent::KeyPress, key, modifiers, text, autoRepeat);
}

void KeyUp(QWidget& window, int key, Qt::KeyboardModifiers modifiers, const QString& text,
           bool autoRepeat) {
    SendKey(window, QEvent::KeyRelease, key, modifiers, text, autoRepeat);
}

void TypeKey(QWidget& window, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    KeyDown(window, key, modifiers, text);
    KeyUp(window, key, modifiers, text);
}

QStringList PressedButtons(const QWidget& window) {
    QStringList names;
    for (const KeypadButton* button : window.findChildren<KeypadButton*>()) {
        if (button->IsPressed()) {
            names << button->objectName();
        }
    }
    names.sort();
    return names;
}

void ReleaseAll(QWidget& window) {
    for (KeypadButton* button : window.findChildren<KeypadButton*>()) {
        button->Release();
    }
}

void ClickAt(QWidget& control, Qt::MouseButton button) {
    QTest::mouseClick(control.window()->windowHandle(), button, Qt::NoModifier,
                      InWindow(control, control.rect().center()));
}

void MoveOnto(QWidget& control, QPoint local) {
    QTest::mouseMove(control.window()->windowHandle(), InWindow(control, local));
}

void TurnWheel(QWidget& control, int angleDelta) {
    const QPointF pos = control.rect().center();
    QWheelEvent event(pos, control.mapToGlobal(pos), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&control, &event);
}

KeyFormTest::KeyFormTest() {
    EnableKeyActions(actions, true);
}

void KeyFormTest::SetUp() {
    ShowWindow(form, true);
}

}  // namespace rcterm::test
