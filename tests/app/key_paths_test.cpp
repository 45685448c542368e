/*
 * Each PathCase names a modifier to latch first, a route, the key, the codes the simulator must
 * receive and the modifier the full keypad must hold afterwards. Latch presses Ctrl with the
 * modifier's letter in the main window; Press then delivers the key by its route, mapping it to a
 * keystroke or to a button on either keypad. SendsTheRowsFrame connects, waits for a poll,
 * latches, answers Yes in advance for OFF's question, presses, waits one more poll, then compares
 * the codes, the held modifier and every frame's check and sync count.
 */
#include <QAction>
#include <QTest>
#include <chrono>
#include <functional>

#include "app/connection_control.h"
#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "keys/basic_keypad.h"
#include "keys/full_keypad.h"
#include "keys/keypad_button.h"
#include "support/qt_input.h"

// Every row of the key-code table, through every way a key reaches the amplifier: typed in the
// main window, clicked on either keypad, or stepped with the full keypad's mouse wheel, with the
// modifier held as the row needs. The frames are read at the simulator.
namespace rcterm::test {
namespace {

enum class Path { Keyboard, FullKeypad, BasicKeypad, WheelTowardsUser, WheelAwayFromUser };

// heldAfter is compared with the full keypad's Held after the key, showing which latches outlive a
// combination.
struct PathCase {
    const char* name;
    Modifier latched;  // latched beforehand on the full keypad
    Path path;
    KeyAction key;
    std::vector<std::uint8_t> codes;
    Modifier heldAfter;
};

// The letter that latches each modifier when typed with Ctrl; None gets an empty string, which
// Latch never reads.
const char* Letter(Modifier modifier) {
    switch (modifier) {
        case Modifier::Display:
            return "D";
        case Modifier::Operate:
            return "O";
        case Modifier::Power:
            return "P";
        case Modifier::CAT:
            return "T";
        case Modifier::None:
            break;
    }
    return "";
}

// The keystroke of each key in the main window: a typed character, or Ctrl with a letter.
struct Stroke {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
};

// Ctrl with a letter carries the matching control character as its text: L is the twelfth letter,
// so Ctrl+L gives 0x0c, Ctrl+B 0x02 and Ctrl+C 0x03. LeftArrow uses the numeric keypad's minus,
// hence KeypadModifier.
Stroke StrokeOf(KeyAction key) {
    switch (key) {
        case KeyAction::Input:
            return {Qt::Key_I, Qt::NoModifier, "i"};
        case KeyAction::Ant:
            return {Qt::Key_A, Qt::NoModifier, "a"};
        case KeyAction::LMinus:
            return {Qt::Key_L, Qt::ControlModifier, "\x0c"};
        case KeyAction::LPlus:
            return {Qt::Key_L, Qt::ShiftModifier, "L"};
        case KeyAction::BandMinus:
            return {Qt::Key_B, Qt::ControlModifier, "\x02"};
        case KeyAction::BandPlus:
            return {Qt::Key_B, Qt::NoModifier, "b"};
        case KeyAction::CMinus:
            return {Qt::Key_C, Qt::ControlModifier, "\x03"};
        case KeyAction::CPlus:
            return {Qt::Key_C, Qt::NoModifier, "c"};
        case KeyAction::Tune:
            return {Qt::Key_U, Qt::NoModifier, "u"};
        case KeyAction::Set:
            return {Qt::Key_S, Qt::NoModifier, "s"};
        case KeyAction::LeftArrow:
            return {Qt::Key_Minus, Qt::KeypadModifier, "-"};
        case KeyAction::RightArrow:
            return {Qt::Key_Plus, Qt::ShiftModifier, "+"};
        case KeyAction::Display:
            return {Qt::Key_D, Qt::NoModifier, "d"};
        case KeyAction::Power:
            return {Qt::Key_P, Qt::NoModifier, "p"};
        case KeyAction::Operate:
            return {Qt::Key_O, Qt::NoModifier, "o"};
        case KeyAction::CAT:
            return {Qt::Key_T, Qt::NoModifier, "t"};
        case KeyAction::Off:
            return {Qt::Key_F, Qt::NoModifier, "f"};
        case KeyAction::On:
            return {Qt::Key_N, Qt::NoModifier, "n"};
    }
    // Reached only for a value outside the enum.
    return {0, Qt::NoModifier, ""};
}

KeypadButton* FullButton(TKeyForm& pad, KeyAction key) {
    switch (key) {
        case KeyAction::Input:
            return pad.sb_Input;
        case KeyAction::Ant:
            return pad.sb_Antenna;
        case KeyAction::LMinus:
            return pad.sb_LMinus;
        case KeyAction::LPlus:
            return pad.sb_LPlus;
        case KeyAction::BandMinus:
            return pad.sb_BandMinus;
        case KeyAction::BandPlus:
            return pad.sb_BandPlus;
        case KeyAction::CMinus:
            return pad.sb_CMinus;
        case KeyAction::CPlus:
            return pad.sb_CPlus;
        case KeyAction::Tune:
            return pad.sb_Tune;
        case KeyAction::Set:
            return pad.sb_Set;
        case KeyAction::LeftArrow:
            return pad.sb_Left;
        case KeyAction::RightArrow:
            return pad.sb_Right;
        case KeyAction::Display:
            return pad.sb_Display;
        case KeyAction::Power:
            return pad.sb_Power;
        case KeyAction::Operate:
            return pad.sb_Operate;
        case KeyAction::CAT:
            return pad.sb_CAT;
        case KeyAction::Off:
            return pad.sb_OFF;
        case KeyAction::On:
            return pad.sb_ON;
    }
    return nullptr;
}

// Null for keys the basic keypad lacks; the table's basic-keypad cases use only keys listed here,
// and its OFF is the button named SpeedButton1.
KeypadButton* BasicButton(TJKeypad& pad, KeyAction key) {
    switch (key) {
        case KeyAction::Input:
            return pad.sb_Input;
        case KeyAction::Ant:
            return pad.sb_Antenna;
        case KeyAction::Tune:
            return pad.sb_Tune;
        case KeyAction::Display:
            return pad.sb_Display;
        case KeyAction::Power:
            return pad.sb_Power;
        case KeyAction::Operate:
            return pad.sb_Operate;
        case KeyAction::Off:
            return pad.SpeedButton1;
        default:
            return nullptr;
    }
}

class KeyPaths : public TerminalFixture, public testing::WithParamInterface<PathCase> {
  protected:
    // Latches a modifier as Ctrl with its letter does in the main window: nothing is sent.
    void Latch(Modifier modifier) {
        if (modifier == Modifier::None) {
            return;
        }
        // An uppercase letter's character code equals its Qt key value, e.g. 'P' and Qt::Key_P.
        const int key = Letter(modifier)[0];
        KeyDown(*form_, key, Qt::ControlModifier);
        KeyUp(*form_, key, Qt::ControlModifier);
        // The latch must show on the full keypad before the key is pressed.
        ASSERT_EQ(form_->KeyForm().Held(), modifier);
    }

    void Press(const PathCase& c) {
        TKeyForm& full = form_->KeyForm();
        switch (c.path) {
            case Path::Keyboard: {
                const Stroke stroke = StrokeOf(c.key);
                // OFF typed in the main window asks first; a Yes is queued again right before the
                // keystroke.
                if (c.key == KeyAction::Off) {
                    prompts_.yesNoAnswers = {true};
                }
                TypeKey(*form_, stroke.key, stroke.modifiers, QString::fromLatin1(stroke.text));
                break;
            }
            case Path::FullKeypad:
                ClickAt(*FullButton(full, c.key), Qt::LeftButton);
                break;
            case Path::BasicKeypad:
                form_->Actions().actJKeypad->trigger();
                // The basic keypad is opened first and must be on screen before its button is
                // clicked.
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_->JKeypad()));
                ClickAt(*BasicButton(form_->JKeypad(), c.key), Qt::LeftButton);
                break;
            case Path::WheelTowardsUser:
            case Path::WheelAwayFromUser:
                ShowWindow(full, true);
                // From elsewhere first: a pointer already resting there reports no move.
                MoveOnto(full, QPoint(1, 1));
                MoveOnto(*FullButton(full, c.key));
                // -120 is one wheel notch towards the user, 120 one notch away.
                TurnWheel(*FullButton(full, c.key), c.path == Path::WheelTowardsUser ? -120 : 120);
                break;
        }
        if (c.key == KeyAction::Off && c.path != Path::Keyboard) {
            // The answer was given before the click: the recorded question shows it was asked.
            ASSERT_FALSE(prompts_.asked.isEmpty());
        }
    }
};

TEST_P(KeyPaths, SendsTheRowsFrame) {
    const PathCase& c = GetParam();
    ConnectToSimulator();
    WaitForPolls(1);
    Latch(c.latched);
    // Queued after the latch, so OFF's question on any route finds a Yes.
    prompts_.yesNoAnswers = {true};
    Press(c);
    // One more poll after the key: every frame the key sent is in by then.
    WaitForPolls(1);
    EXPECT_EQ(KeyCodesReceived(), c.codes);
    EXPECT_EQ(form_->KeyForm().Held(), c.heldAfter);
    // Every frame received, polls included, must pass its check and carry a sync count of 3.
    for (const sim::ReceivedFrame& frame : sim_->frames()) {
        EXPECT_TRUE(frame.checkOk);
        EXPECT_EQ(frame.syncCount, 3);
    }
}

using K = KeyAction;
using M = Modifier;
using P = Path;

// Over the wheel the direction alone picks the code: towards the user sends the plus or right code
// of the pair, away the minus or left one, whichever half the pointer rests on; WheelLTowards over
// L- sends 6, the L+ code. Power and CAT stay latched after a combination, while Display and
// Operate are released.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyPaths,
    testing::Values(
        // Plain codes, every key, typed in the main window.
        PathCase{"InputTyped", M::None, P::Keyboard, K::Input, {1}, M::None},
        PathCase{"BandMinusCtrlB", M::None, P::Keyboard, K::BandMinus, {2}, M::None},
        PathCase{"BandPlusTyped", M::None, P::Keyboard, K::BandPlus, {3}, M::None},
        PathCase{"AntTyped", M::None, P::Keyboard, K::Ant, {4}, M::None},
        PathCase{"LMinusCtrlL", M::None, P::Keyboard, K::LMinus, {5}, M::None},
        PathCase{"LPlusShiftTyped", M::None, P::Keyboard, K::LPlus, {6}, M::None},
        PathCase{"CMinusCtrlC", M::None, P::Keyboard, K::CMinus, {7}, M::None},
        PathCase{"CPlusTyped", M::None, P::Keyboard, K::CPlus, {8}, M::None},
        PathCase{"TuneTyped", M::None, P::Keyboard, K::Tune, {9}, M::None},
        PathCase{"OffKeyUpYes", M::None, P::Keyboard, K::Off, {10}, M::None},
        PathCase{"PowerTyped", M::None, P::Keyboard, K::Power, {11}, M::None},
        PathCase{"DisplayTyped", M::None, P::Keyboard, K::Display, {12}, M::None},
        PathCase{"OperateTyped", M::None, P::Keyboard, K::Operate, {13}, M::None},
        PathCase{"CatTyped", M::None, P::Keyboard, K::CAT, {14}, M::None},
        PathCase{"MinusNumPad", M::None, P::Keyboard, K::LeftArrow, {15}, M::None},
        PathCase{"PlusTyped", M::None, P::Keyboard, K::RightArrow, {16}, M::None},
        PathCase{"SetTyped", M::None, P::Keyboard, K::Set, {17}, M::None},
        // Combinations with a latched modifier, typed.
        PathCase{"TuneWithOperate", M::Operate, P::Keyboard, K::Tune, {18}, M::None},
        PathCase{"InputWithDisplay", M::Display, P::Keyboard, K::Input, {19}, M::None},
        PathCase{"CPlusWithDisplay", M::Display, P::Keyboard, K::CPlus, {21}, M::None},
        PathCase{"CMinusWithPower", M::Power, P::Keyboard, K::CMinus, {24}, M::Power},
        PathCase{"CPlusWithPower", M::Power, P::Keyboard, K::CPlus, {25}, M::Power},
        PathCase{"CMinusWithCat", M::CAT, P::Keyboard, K::CMinus, {26}, M::CAT},
        PathCase{"CPlusWithCat", M::CAT, P::Keyboard, K::CPlus, {27}, M::CAT},
        PathCase{"LMinusWithPower", M::Power, P::Keyboard, K::LMinus, {28}, M::Power},
        PathCase{"LPlusWithPower", M::Power, P::Keyboard, K::LPlus, {29}, M::Power},
        PathCase{"LMinusWithCat", M::CAT, P::Keyboard, K::LMinus, {30}, M::CAT},
        PathCase{"LPlusWithCat", M::CAT, P::Keyboard, K::LPlus, {31}, M::CAT},
        // A latched modifier that does not combine stays held; the S key-down presses a
        // right-panel button and so releases it.
        PathCase{"TuneWithCatStaysPlain", M::CAT, P::Keyboard, K::Tune, {9}, M::CAT},
        PathCase{"BandPlusWithCat", M::CAT, P::Keyboard, K::BandPlus, {3}, M::CAT},
        PathCase{"SetReleasesPower", M::Power, P::Keyboard, K::Set, {17}, M::None},
        // Button clicks on the full keypad.
        PathCase{"FullInput", M::None, P::FullKeypad, K::Input, {1}, M::None},
        PathCase{"FullLMinusWithPower", M::Power, P::FullKeypad, K::LMinus, {28}, M::Power},
        PathCase{"FullCPlusWithDisplay", M::Display, P::FullKeypad, K::CPlus, {21}, M::None},
        PathCase{"FullTuneWithOperate", M::Operate, P::FullKeypad, K::Tune, {18}, M::None},
        PathCase{"FullPowerClickUnlatches", M::Power, P::FullKeypad, K::Power, {11}, M::None},
        PathCase{"FullOffYes", M::None, P::FullKeypad, K::Off, {10}, M::None},
        PathCase{"FullRightArrow", M::CAT, P::FullKeypad, K::RightArrow, {16}, M::CAT},
        // Button clicks on the basic keypad: its buttons hold nothing, the full keypad's do.
        PathCase{"BasicInput", M::None, P::BasicKeypad, K::Input, {1}, M::None},
        PathCase{"BasicInputWithDisplay", M::Display, P::BasicKeypad, K::Input, {19}, M::None},
        PathCase{"BasicTuneWithOperate", M::Operate, P::BasicKeypad, K::Tune, {18}, M::None},
        PathCase{"BasicAnt", M::None, P::BasicKeypad, K::Ant, {4}, M::None},
        PathCase{"BasicPower", M::None, P::BasicKeypad, K::Power, {11}, M::None},
        PathCase{"BasicOffYes", M::None, P::BasicKeypad, K::Off, {10}, M::None},
        // The wheel over a stepping button of the full keypad.
        PathCase{"WheelLTowards", M::None, P::WheelTowardsUser, K::LMinus, {6}, M::None},
        PathCase{"WheelLAway", M::None, P::WheelAwayFromUser, K::LPlus, {5}, M::None},
        PathCase{"WheelLTowardsWithPower", M::Power, P::WheelTowardsUser, K::LPlus, {29}, M::Power},
        PathCase{"WheelBandAway", M::None, P::WheelAwayFromUser, K::BandPlus, {2}, M::None},
        PathCase{"WheelCTowardsWithCat", M::CAT, P::WheelTowardsUser, K::CMinus, {27}, M::CAT},
        PathCase{"WheelArrowTowards", M::None, P::WheelTowardsUser, K::LeftArrow, {16}, M::None}),
    [](const testing::TestParamInfo<PathCase>& p) { return p.param.name; });

}  // namespace
}  // namespace rcterm::test
