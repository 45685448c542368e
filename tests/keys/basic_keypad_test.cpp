/*
 * Tests the small keypad window TJKeypad. It is built beside a full TKeyForm from the same
 * actions.keyActions, so each test can check that the small keypad's keys, clicks and close box
 * act on their own. The key-down and key-up handlers are called directly to see which buttons show
 * pressed. Typed keys and mouse clicks go through the helpers, and recorder.Take() returns the
 * triggers they executed. Layout cases pin each button to a panel, a rectangle, an action and a
 * text colour. A last test compares the captions built for UsbProgram with the serial ones.
 */
#include "keys/basic_keypad.h"

#include <gtest/gtest.h>

#include "keypad_fixture.h"
#include "keys/keypad_button.h"
#include "keys/keypad_lamp.h"
#include "keys/keypad_panel.h"
#include "keys/keypad_style.h"

namespace rcterm::test {
namespace {

// Short names for the two modifier sets that the tables pass to the key handlers.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// The basic keypad beside a full keypad, whose held modifier the recorder notes: the basic
// keypad's buttons must never count as held.
class JKeypadTest : public testing::Test {
  protected:
    // Key actions start enabled, so clicks and accelerators can execute; the disabled-buttons test
    // turns them off again.
    JKeypadTest() { EnableKeyActions(actions, true); }
    // Each test starts with the keypad shown; the close-box test relies on it being visible when
    // close() runs.
    void SetUp() override { ShowWindow(keypad, true); }

    // Declared first, so under C++'s reverse destruction order it outlives every member below that
    // is handed its address.
    QWidget owner;
    // Must come before form and keypad: members are built in declaration order, and both read
    // actions.keyActions.
    MainActions actions{SerialProgram(), &owner};
    TKeyForm form{SerialProgram(), actions.keyActions, &owner};
    TJKeypad keypad{SerialProgram(), actions.keyActions, &owner};
    // Needs both actions and form already built, hence declared last.
    ActionRecorder recorder{actions, &form};
};

// On a plain key-down each listed key shows its own button, and any key-up releases it. With Ctrl
// held only U still shows a button: Ctrl+A shows nothing, while Ctrl+U shows sb_Tune.
TEST_F(JKeypadTest, KeyDownAndKeyUpTables) {
    const struct {
        int key;
        const char* button;
        bool withCtrl;
    } cases[] = {{Qt::Key_A, "sb_Antenna", false}, {Qt::Key_D, "sb_Display", false},
                 {Qt::Key_I, "sb_Input", false},   {Qt::Key_N, "sb_ON", false},
                 {Qt::Key_O, "sb_Operate", false}, {Qt::Key_P, "sb_Power", false},
                 {Qt::Key_U, "sb_Tune", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        keypad.FormKeyDown(c.key, kNone);
        EXPECT_EQ(PressedButtons(keypad), QStringList{c.button});
        keypad.FormKeyUp(c.key, kCtrl);
        EXPECT_TRUE(PressedButtons(keypad).isEmpty()) << "let go with Ctrl releases too";

        keypad.FormKeyDown(c.key, kCtrl);
        EXPECT_EQ(PressedButtons(keypad), c.withCtrl ? QStringList{c.button} : QStringList{});
        keypad.FormKeyUp(c.key, kNone);
        EXPECT_TRUE(PressedButtons(keypad).isEmpty());
    }
    // Keys outside the table never show a button here, with or without Ctrl.
    for (int key : {Qt::Key_B, Qt::Key_C, Qt::Key_L, Qt::Key_S, Qt::Key_T, Qt::Key_F, Qt::Key_K,
                    Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Equal}) {
        for (Qt::KeyboardModifiers modifiers : {kNone, kCtrl}) {
            keypad.FormKeyDown(key, modifiers);
            EXPECT_TRUE(PressedButtons(keypad).isEmpty()) << key;
        }
    }
    // FormKeyDown and FormKeyUp only change what is shown; no trigger reaches the recorder.
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_TRUE(PressedButtons(form).isEmpty()) << "the full keypad is not touched";
}

// Typed keys go through the accelerators. The eight keys execute their action once, F giving Off
// although no button shows for F on key-down. The other letters and signs execute nothing.
TEST_F(JKeypadTest, OnlyItsEightKeysHaveAccelerators) {
    const struct {
        int key;
        const char* text;
        std::vector<Trigger> executed;
    } cases[] = {
        {Qt::Key_N, "n", {{KeyAction::On}}},
        {Qt::Key_F, "f", {{KeyAction::Off}}},
        {Qt::Key_O, "O", {{KeyAction::Operate}}},
        {Qt::Key_P, "p", {{KeyAction::Power}}},
        {Qt::Key_I, "i", {{KeyAction::Input}}},
        {Qt::Key_A, "a", {{KeyAction::Ant}}},
        {Qt::Key_U, "u", {{KeyAction::Tune}}},
        {Qt::Key_D, "d", {{KeyAction::Display}}},
        {Qt::Key_B, "b", {}},
        {Qt::Key_C, "c", {}},
        {Qt::Key_L, "l", {}},
        {Qt::Key_S, "s", {}},
        {Qt::Key_T, "t", {}},
        {Qt::Key_Plus, "+", {}},
        {Qt::Key_Minus, "-", {}},
        {Qt::Key_K, "k", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TypeKey(keypad, c.key, kNone, QString::fromLatin1(c.text));
        EXPECT_EQ(recorder.Take(), c.executed);
    }
    // Alt does not block an accelerator, so Alt+F still gives Off. Ctrl with P or L, typed with
    // the control text Ctrl produces, executes nothing.
    TypeKey(keypad, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
    EXPECT_EQ(recorder.Take(), (std::vector<Trigger>{{KeyAction::Off}}));
    TypeKey(keypad, Qt::Key_P, kCtrl, QStringLiteral("\x10"));
    TypeKey(keypad, Qt::Key_L, kCtrl, QStringLiteral("\x0c"));
    EXPECT_TRUE(recorder.Take().empty()) << "Ctrl with a letter sends nothing here";
}

// Power is recorded before Input, so it went out when P went down and not when P was let go. Both
// come out as plain triggers.
TEST_F(JKeypadTest, HoldingPThenTypingISendsBothAsPlainKeys) {
    KeyDown(keypad, Qt::Key_P, kNone, QStringLiteral("p"));
    EXPECT_TRUE(keypad.sb_Power->IsPressed());
    TypeKey(keypad, Qt::Key_I, kNone, QStringLiteral("i"));
    KeyUp(keypad, Qt::Key_P, kNone, QStringLiteral("p"));
    EXPECT_EQ(recorder.Take(), (std::vector<Trigger>{{KeyAction::Power}, {KeyAction::Input}}));
}

// Right and middle clicks neither execute nor leave a button pressed. Left clicks execute in click
// order, SpeedButton1 giving Off.
TEST_F(JKeypadTest, OnlyALeftClickExecutes) {
    ClickAt(*keypad.sb_Power, Qt::RightButton);
    ClickAt(*keypad.sb_Power, Qt::MiddleButton);
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_TRUE(PressedButtons(keypad).isEmpty());

    ClickAt(*keypad.SpeedButton1, Qt::LeftButton);
    ClickAt(*keypad.sb_Power, Qt::LeftButton);
    EXPECT_EQ(recorder.Take(), (std::vector<Trigger>{{KeyAction::Off}, {KeyAction::Power}}));
    EXPECT_TRUE(PressedButtons(keypad).isEmpty());
}

// With actions disabled every button is greyed, and clicks and accelerators send nothing. The key
// handlers still show O pressed until its key-up.
TEST_F(JKeypadTest, DisabledButtonsIgnoreTheMouseButKeysStillShow) {
    EnableKeyActions(actions, false);
    for (KeypadButton* button : keypad.findChildren<KeypadButton*>()) {
        EXPECT_FALSE(button->isEnabled());
        ClickAt(*button, Qt::LeftButton);
    }
    TypeKey(keypad, Qt::Key_N, kNone, QStringLiteral("n"));
    EXPECT_TRUE(recorder.Take().empty());

    KeyDown(keypad, Qt::Key_O, kNone, QStringLiteral("o"));
    EXPECT_EQ(PressedButtons(keypad), QStringList{"sb_Operate"});
    KeyUp(keypad, Qt::Key_O, kNone, QStringLiteral("o"));
    EXPECT_TRUE(PressedButtons(keypad).isEmpty());
}

// The lambda takes isVisible() at the moment closeBoxPressed fires, which is inside close().
TEST_F(JKeypadTest, CloseBoxIsReportedWhileStillVisible) {
    bool visibleWhenReported = false;
    QObject::connect(&keypad, &TJKeypad::closeBoxPressed,
                     [&] { visibleWhenReported = keypad.isVisible(); });
    keypad.close();
    EXPECT_TRUE(visibleWhenReported);
    EXPECT_FALSE(keypad.isVisible());
}

// Buttons sit two to a row in three panels. The left column is at x 3 with width 61 and the right
// at x 64 with width 62; rows are at y 15 and 38. For example sb_Antenna, second row and right
// column of Panel1, is at (64, 38, 62, 22).
TEST_F(JKeypadTest, Layout) {
    const struct {
        KeypadButton* button;
        KeypadPanel* panel;
        QRect geometry;
        KeyAction key;
        QRgb text;
    } cases[] = {
        {keypad.sb_ON, keypad.Panel2, {3, 15, 61, 22}, KeyAction::On, kTextGreen},
        {keypad.SpeedButton1, keypad.Panel2, {64, 15, 62, 22}, KeyAction::Off, kTextRed},
        {keypad.sb_Operate, keypad.Panel1, {3, 15, 61, 22}, KeyAction::Operate, kTextBlack},
        {keypad.sb_Power, keypad.Panel1, {64, 15, 62, 22}, KeyAction::Power, kTextBlack},
        {keypad.sb_Input, keypad.Panel1, {3, 38, 61, 22}, KeyAction::Input, kTextBlack},
        {keypad.sb_Antenna, keypad.Panel1, {64, 38, 62, 22}, KeyAction::Ant, kTextBlack},
        {keypad.sb_Tune, keypad.Panel3, {3, 15, 61, 22}, KeyAction::Tune, kTextBlack},
        {keypad.sb_Display, keypad.Panel3, {64, 15, 62, 22}, KeyAction::Display, kTextBlack},
    };
    EXPECT_EQ(keypad.windowTitle(), QStringLiteral("Term_QX_FENTIX_232: JKeypad"));
    EXPECT_EQ(keypad.size(), QSize(143, 169));
    EXPECT_EQ(keypad.Panel2->geometry(), QRect(7, 7, 130, 43));
    EXPECT_EQ(keypad.Panel1->geometry(), QRect(7, 53, 130, 66));
    EXPECT_EQ(keypad.Panel3->geometry(), QRect(7, 121, 130, 43));
    EXPECT_EQ(keypad.findChildren<KeypadButton*>().size(), 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        EXPECT_EQ(c.button->parentWidget(), c.panel);
        EXPECT_EQ(c.button->geometry(), c.geometry);
        // Compared by address: the button must hold the very action object that MainActions keeps
        // for this key.
        EXPECT_EQ(&c.button->Action(), actions.Key(c.key));
        EXPECT_EQ(c.button->TextColor(), QColor::fromRgb(c.text));
    }
    // stTUNE and stALARM split the top strip like the two button columns; stON spans both.
    EXPECT_EQ(keypad.stTUNE->geometry(), QRect(3, 4, 61, 10));
    EXPECT_EQ(keypad.stALARM->geometry(), QRect(64, 4, 62, 10));
    EXPECT_EQ(keypad.stON->geometry(), QRect(4, 4, 122, 10));
}

// Built without the fixture so it can use UsbProgram. The small keypad's caption loses its ":
// JKeypad" suffix while the full keypad keeps ": Keypad". stTUNE is (4, 4, 60, 10) here, against
// (3, 4, 61, 10) for the serial program.
TEST(JKeypadUsb, CaptionAndTuneStripDiffer) {
    QWidget owner;
    MainActions actions(UsbProgram(), &owner);
    TJKeypad keypad(UsbProgram(), actions.keyActions, &owner);
    EXPECT_EQ(keypad.windowTitle(), QStringLiteral("Term_QX_FENTIX_USB"));
    EXPECT_EQ(keypad.stTUNE->geometry(), QRect(4, 4, 60, 10));
    TKeyForm form(UsbProgram(), actions.keyActions, &owner);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Term_QX_FENTIX_USB: Keypad"));
}

}  // namespace
}  // namespace rcterm::test
