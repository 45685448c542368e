/*
 * Tests how the full keypad TKeyForm answers the keyboard, using the KeyFormTest fixture's form,
 * actions and recorder. There are two paths. FormKeyDown and FormKeyUp, called directly, mostly
 * show or release buttons. Typed keys go through the helpers and execute the matching accelerator.
 * D, O, P and T latch a held modifier through Ctrl, or hold it while held down, and later triggers
 * carry that modifier until it is released. The tests cover latching, unlatching, auto-repeat and
 * the order in which things are released.
 */
#include <gtest/gtest.h>

#include "keypad_fixture.h"
#include "keys/keypad_button.h"

namespace rcterm::test {
namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
// Marks keys from the numeric keypad; the tables treat them like their main-keyboard twins.
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

// One key through the window's key handlers: what shows pressed after the key-down, what it
// executed, and what shows pressed after the key-up.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers down;
    // Object names of the buttons showing pressed after the key-down; empty means none.
    QStringList pressedAfterDown;
    // Triggers recorded between key-down and key-up; the key-up itself must record none.
    std::vector<Trigger> executed;
    Qt::KeyboardModifiers up;
    QStringList pressedAfterUp;
};

using KeyFormKeys = KeyFormTest;

// Ctrl picks the minus button of B, L and C and sends it on key-down: Ctrl+B shows sb_BandMinus
// and records BandMinus, while plain B only shows sb_BandPlus. Ctrl+D, O, P and T show nothing on
// key-down and leave their button latched after the key-up.
TEST_F(KeyFormKeys, KeyDownAndKeyUpTables) {
    const KeyCase cases[] = {
        {"I", Qt::Key_I, kNone, {"sb_Input"}, {}, kNone, {}},
        {"Ctrl+I", Qt::Key_I, kCtrl, {}, {}, kCtrl, {}},
        {"A", Qt::Key_A, kNone, {"sb_Antenna"}, {}, kNone, {}},
        {"Ctrl+A", Qt::Key_A, kCtrl, {}, {}, kCtrl, {}},
        {"B", Qt::Key_B, kNone, {"sb_BandPlus"}, {}, kNone, {}},
        {"Ctrl+B", Qt::Key_B, kCtrl, {"sb_BandMinus"}, {{KeyAction::BandMinus}}, kCtrl, {}},
        {"B, let go with Ctrl", Qt::Key_B, kNone, {"sb_BandPlus"}, {}, kCtrl, {"sb_BandPlus"}},
        {"Ctrl+B, let go without",
         Qt::Key_B,
         kCtrl,
         {"sb_BandMinus"},
         {{KeyAction::BandMinus}},
         kNone,
         {"sb_BandMinus"}},
        {"L", Qt::Key_L, kNone, {"sb_LPlus"}, {}, kNone, {}},
        {"Ctrl+L", Qt::Key_L, kCtrl, {"sb_LMinus"}, {{KeyAction::LMinus}}, kCtrl, {}},
        {"C", Qt::Key_C, kNone, {"sb_CPlus"}, {}, kNone, {}},
        {"Ctrl+C", Qt::Key_C, kCtrl, {"sb_CMinus"}, {{KeyAction::CMinus}}, kCtrl, {}},
        {"U", Qt::Key_U, kNone, {"sb_Tune"}, {}, kNone, {}},
        {"Ctrl+U", Qt::Key_U, kCtrl, {"sb_Tune"}, {}, kCtrl, {}},
        {"S", Qt::Key_S, kNone, {"sb_Set"}, {}, kNone, {}},
        {"Ctrl+S", Qt::Key_S, kCtrl, {"sb_Set"}, {}, kCtrl, {}},
        {"N", Qt::Key_N, kNone, {"sb_ON"}, {}, kNone, {}},
        {"Ctrl+N", Qt::Key_N, kCtrl, {}, {}, kCtrl, {}},
        {"D", Qt::Key_D, kNone, {"sb_Display"}, {}, kNone, {}},
        {"Ctrl+D latches", Qt::Key_D, kCtrl, {}, {}, kCtrl, {"sb_Display"}},
        {"D, let go with Ctrl", Qt::Key_D, kNone, {"sb_Display"}, {}, kCtrl, {}},
        {"O", Qt::Key_O, kNone, {"sb_Operate"}, {}, kNone, {}},
        {"Ctrl+O latches", Qt::Key_O, kCtrl, {}, {}, kCtrl, {"sb_Operate"}},
        {"P", Qt::Key_P, kNone, {"sb_Power"}, {}, kNone, {}},
        {"Ctrl+P latches", Qt::Key_P, kCtrl, {}, {}, kCtrl, {"sb_Power"}},
        {"T", Qt::Key_T, kNone, {"sb_CAT"}, {}, kNone, {}},
        {"Ctrl+T latches", Qt::Key_T, kCtrl, {}, {}, kCtrl, {"sb_CAT"}},
        {"pad +", Qt::Key_Plus, kPad, {"sb_Right"}, {}, kPad, {}},
        {"= key", Qt::Key_Equal, kNone, {"sb_Right"}, {}, kNone, {}},
        {"Shift+= key", Qt::Key_Plus, kShift, {"sb_Right"}, {}, kShift, {}},
        {"Ctrl++", Qt::Key_Plus, kCtrl, {}, {}, kCtrl, {}},
        {"pad -", Qt::Key_Minus, kPad, {"sb_Left"}, {}, kPad, {}},
        {"- key", Qt::Key_Minus, kNone, {"sb_Left"}, {}, kNone, {}},
        {"Shift+- key", Qt::Key_Underscore, kShift, {"sb_Left"}, {}, kShift, {}},
        {"Ctrl+-", Qt::Key_Minus, kCtrl, {}, {}, kCtrl, {}},
        {"K", Qt::Key_K, kNone, {}, {}, kNone, {}},
        {"F", Qt::Key_F, kNone, {}, {}, kNone, {}},
        {"Q", Qt::Key_Q, kNone, {}, {}, kNone, {}},
        {"Ctrl+Q", Qt::Key_Q, kCtrl, {}, {}, kCtrl, {}},
        {"1", Qt::Key_1, kNone, {}, {}, kNone, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts with no button pressed and no latch, since rows such as "Ctrl+D
        // latches" leave a button held.
        ReleaseAll(form);

        // A plus or minus button is released only by a key-up with the same Ctrl state as its
        // key-down. B down plain and up with Ctrl leaves sb_BandPlus showing, whereas D is
        // released either way.
        form.FormKeyDown(c.key, c.down);
        EXPECT_EQ(PressedButtons(form), c.pressedAfterDown);
        EXPECT_EQ(recorder.Take(), c.executed);

        form.FormKeyUp(c.key, c.up);
        EXPECT_EQ(PressedButtons(form), c.pressedAfterUp);
        EXPECT_EQ(recorder.Take(), std::vector<Trigger>{});
    }
}

// Auto-repeat arrives as a key-up and key-down pair flagged true. The repeat key-up leaves
// sb_BandMinus showing, and each repeated key-down sends BandMinus again, so one press plus one
// repeat records two.
TEST_F(KeyFormKeys, CtrlBSendsBandMinusAtEachRepeatAndShowsItUntilLetGo) {
    KeyDown(form, Qt::Key_B, kCtrl, QStringLiteral("\x02"));
    EXPECT_TRUE(form.sb_BandMinus->IsPressed());
    KeyUp(form, Qt::Key_B, kCtrl, QStringLiteral("\x02"), true);
    EXPECT_TRUE(form.sb_BandMinus->IsPressed()) << "auto-repeat does not let the key go";
    KeyDown(form, Qt::Key_B, kCtrl, QStringLiteral("\x02"), true);
    EXPECT_EQ(recorder.Take(),
              (std::vector<Trigger>{{KeyAction::BandMinus}, {KeyAction::BandMinus}}));

    // Only the final key-up without the repeat flag releases the button, and it sends nothing.
    KeyUp(form, Qt::Key_B, kCtrl, QStringLiteral("\x02"));
    EXPECT_FALSE(form.sb_BandMinus->IsPressed());
    EXPECT_TRUE(recorder.Take().empty());
}

// Each Ctrl typing of D, O, P or T toggles its latch. The first holds the modifier, both following
// L presses carry it, and the second frees it again.
TEST_F(KeyFormKeys, CtrlWithAModifierLetterLatchesAndUnlatches) {
    const struct {
        int key;
        const char* ctrlText;
        const char* text;
        Modifier modifier;
        KeyAction ownKey;
    } cases[] = {{Qt::Key_D, "\x04", "d", Modifier::Display, KeyAction::Display},
                 {Qt::Key_O, "\x0f", "o", Modifier::Operate, KeyAction::Operate},
                 {Qt::Key_P, "\x10", "p", Modifier::Power, KeyAction::Power},
                 {Qt::Key_T, "\x14", "t", Modifier::CAT, KeyAction::CAT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString ctrlText = QString::fromLatin1(c.ctrlText);
        TypeKey(form, c.key, kCtrl, ctrlText);
        EXPECT_EQ(form.Held(), c.modifier);
        EXPECT_TRUE(recorder.Take().empty()) << "latching sends nothing";

        TypeKey(form, Qt::Key_L, kNone, QStringLiteral("l"));
        TypeKey(form, Qt::Key_L, kNone, QStringLiteral("l"));
        EXPECT_EQ(recorder.Take(), (std::vector<Trigger>{{KeyAction::LPlus, c.modifier},
                                                         {KeyAction::LPlus, c.modifier}}));

        TypeKey(form, c.key, kCtrl, ctrlText);
        EXPECT_EQ(form.Held(), Modifier::None);

        // Held down without Ctrl: sent at once as a plain key, held until let go.
        KeyDown(form, c.key, kNone, QString::fromLatin1(c.text));
        EXPECT_EQ(form.Held(), c.modifier);
        KeyUp(form, c.key, kNone, QString::fromLatin1(c.text));
        EXPECT_EQ(form.Held(), Modifier::None);
        // The plain key sends its own action once, carrying its own modifier; P held down gives
        // {Power, Power}.
        EXPECT_EQ(recorder.Take(), (std::vector<Trigger>{{c.ownKey, c.modifier}}));
    }
}

// Repeat pairs do not toggle the latch. Held stays None through three repeats and becomes Power
// only at the final real key-up, so the latch flips once per physical press.
TEST_F(KeyFormKeys, CtrlPHeldThroughAutoRepeatLatchesOnce) {
    KeyDown(form, Qt::Key_P, kCtrl, QStringLiteral("\x10"));
    for (int i = 0; i < 3; ++i) {
        KeyUp(form, Qt::Key_P, kCtrl, QStringLiteral("\x10"), true);
        KeyDown(form, Qt::Key_P, kCtrl, QStringLiteral("\x10"), true);
    }
    EXPECT_EQ(form.Held(), Modifier::None);
    KeyUp(form, Qt::Key_P, kCtrl, QStringLiteral("\x10"));
    EXPECT_EQ(form.Held(), Modifier::Power);
    EXPECT_TRUE(recorder.Take().empty());
}

// A latched modifier is dropped as soon as S goes down: sb_Power no longer shows while sb_Set
// does. Both Set and the following L+ go out without a modifier.
TEST_F(KeyFormKeys, SetPressedReleasesALatchedModifier) {
    ClickAt(*form.sb_Power, Qt::RightButton);
    ASSERT_EQ(form.Held(), Modifier::Power);

    KeyDown(form, Qt::Key_S, kNone, QStringLiteral("s"));
    EXPECT_TRUE(form.sb_Set->IsPressed());
    EXPECT_FALSE(form.sb_Power->IsPressed());
    KeyUp(form, Qt::Key_S, kNone, QStringLiteral("s"));

    TypeKey(form, Qt::Key_L, kNone, QStringLiteral("l"));
    EXPECT_EQ(recorder.Take(), (std::vector<Trigger>{{KeyAction::Set}, {KeyAction::LPlus}}));
}

TEST_F(KeyFormKeys, TypedCharactersClickTheButtonOfTheirAccelerator) {
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        std::vector<Trigger> executed;
    } cases[] = {
        {"f asks OFF at once", Qt::Key_F, kNone, "f", {{KeyAction::Off}}},
        {"F", Qt::Key_F, kShift, "F", {{KeyAction::Off}}},
        {"l", Qt::Key_L, kNone, "l", {{KeyAction::LPlus}}},
        {"L", Qt::Key_L, kShift, "L", {{KeyAction::LPlus}}},
        {"Alt+l", Qt::Key_L, Qt::AltModifier, "l", {{KeyAction::LPlus}}},
        {"Alt+I without text", Qt::Key_I, Qt::AltModifier, "", {{KeyAction::Input}}},
        {"a", Qt::Key_A, kNone, "a", {{KeyAction::Ant}}},
        {"b", Qt::Key_B, kNone, "b", {{KeyAction::BandPlus}}},
        {"c", Qt::Key_C, kNone, "c", {{KeyAction::CPlus}}},
        {"u", Qt::Key_U, kNone, "u", {{KeyAction::Tune}}},
        {"s", Qt::Key_S, kNone, "s", {{KeyAction::Set}}},
        {"n", Qt::Key_N, kNone, "n", {{KeyAction::On}}},
        {"d", Qt::Key_D, kNone, "d", {{KeyAction::Display, Modifier::Display}}},
        {"o", Qt::Key_O, kNone, "o", {{KeyAction::Operate, Modifier::Operate}}},
        {"p", Qt::Key_P, kNone, "p", {{KeyAction::Power, Modifier::Power}}},
        {"t", Qt::Key_T, kNone, "t", {{KeyAction::CAT, Modifier::CAT}}},
        {"pad +", Qt::Key_Plus, kPad, "+", {{KeyAction::RightArrow}}},
        {"Shift+= key", Qt::Key_Plus, kShift, "+", {{KeyAction::RightArrow}}},
        {"= key", Qt::Key_Equal, kNone, "=", {}},
        {"-", Qt::Key_Minus, kNone, "-", {{KeyAction::LeftArrow}}},
        {"k", Qt::Key_K, kNone, "k", {}},
        {"q", Qt::Key_Q, kNone, "q", {}},
        {"Ctrl+F", Qt::Key_F, kCtrl, "\x06", {}},
        {"Ctrl+I", Qt::Key_I, kCtrl, "\x09", {}},
        {"Ctrl+L gives L- only", Qt::Key_L, kCtrl, "\x0c", {{KeyAction::LMinus}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TypeKey(form, c.key, c.modifiers, QString::fromLatin1(c.text));
        EXPECT_EQ(recorder.Take(), c.executed);
        EXPECT_EQ(PressedButtons(form), QStringList{}) << "every key was let go";
    }
}

// For each modifier button: Toggle latches it, and releasing a different modifier leaves it held.
// Releasing its own modifier clears Held and sets its group index back to 0, after which
// SetPressed(true) no longer sticks.
TEST_F(KeyFormKeys, HeldAndReleaseOfEachModifier) {
    for (const ModifierButton& c : ModifierButtons()) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        c.button->Toggle();
        EXPECT_EQ(form.Held(), c.modifier);

        // CAT stands in for the other modifier when the button is POWER, so other never equals the
        // button's own modifier.
        const Modifier other = c.modifier == Modifier::Power ? Modifier::CAT : Modifier::Power;
        form.Release(other);
        EXPECT_EQ(form.Held(), c.modifier) << "releasing another modifier changes nothing";

        form.Release(c.modifier);
        EXPECT_EQ(form.Held(), Modifier::None);
        EXPECT_EQ(c.button->GroupIndex(), 0);
        c.button->SetPressed(true);
        EXPECT_FALSE(c.button->IsPressed()) << "released out of its group";
    }
    // Releasing None with nothing held leaves Held at None.
    form.Release(Modifier::None);
    EXPECT_EQ(form.Held(), Modifier::None);
}

// Disabled actions stop all sending, while the key handlers and Ctrl latching still work. L and
// Ctrl+B show their buttons, and Ctrl+P leaves POWER latched as the only button still showing.
TEST_F(KeyFormKeys, KeyHandlersStillShowKeysWhileActionsAreDisabled) {
    EnableKeyActions(actions, false);

    KeyDown(form, Qt::Key_L, kNone, QStringLiteral("l"));
    EXPECT_TRUE(form.sb_LPlus->IsPressed());
    KeyUp(form, Qt::Key_L, kNone, QStringLiteral("l"));
    KeyDown(form, Qt::Key_B, kCtrl, QStringLiteral("\x02"));
    EXPECT_TRUE(form.sb_BandMinus->IsPressed());
    KeyUp(form, Qt::Key_B, kCtrl, QStringLiteral("\x02"));
    TypeKey(form, Qt::Key_P, kCtrl, QStringLiteral("\x10"));
    EXPECT_EQ(form.Held(), Modifier::Power);

    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_EQ(PressedButtons(form), QStringList{"sb_Power"});
}

}  // namespace
}  // namespace rcterm::test
