/*
 * Tests the full keypad's mouse handling with the KeyFormTest fixture. Right clicks latch a
 * modifier button's modifier, and only one latch holds at a time. Left clicks send a button's
 * action with whatever is held. The wheel steps the setting of the last button that reported the
 * hover. It also checks disabled buttons, the close box, Place and the pixel layout of all
 * eighteen buttons.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "keypad_fixture.h"
#include "keys/keypad_button.h"
#include "keys/keypad_lamp.h"
#include "keys/keypad_panel.h"
#include "keys/keypad_style.h"

namespace rcterm::test {
namespace {

// Wheel deltas in the usual 120-per-notch units. A negative delta is a turn towards the user,
// which the tests below expect to step the plus or right action.
constexpr int kTowardsUser = -120;
constexpr int kAwayFromUser = 120;

using KeyFormMouse = KeyFormTest;

// A right click toggles the latch without sending, and a middle click unlatches. A left click
// unlatches before POWER is sent plain.
TEST_F(KeyFormMouse, RightClickLatchesAModifierWithoutSending) {
    ClickAt(*form.sb_Power, Qt::RightButton);
    EXPECT_TRUE(form.sb_Power->IsPressed());
    EXPECT_EQ(form.Held(), Modifier::Power);
    ClickAt(*form.sb_Power, Qt::RightButton);
    EXPECT_EQ(form.Held(), Modifier::None);
    EXPECT_TRUE(recorder.Take().empty());

    ClickAt(*form.sb_Power, Qt::RightButton);
    ClickAt(*form.sb_Power, Qt::MiddleButton);
    EXPECT_EQ(form.Held(), Modifier::None) << "a middle click unlatches";
    EXPECT_TRUE(recorder.Take().empty());

    ClickAt(*form.sb_Power, Qt::RightButton);
    ClickAt(*form.sb_Power, Qt::LeftButton);
    EXPECT_EQ(form.Held(), Modifier::None);
    EXPECT_EQ(recorder.Take(), (std::vector<Trigger>{{KeyAction::Power}}))
        << "the latch is gone before POWER goes out as a plain key";
}

// Right-clicking each modifier button in turn moves the latch, and only the latest button shows
// pressed; latching one releases the one before.
TEST_F(KeyFormMouse, EachModifierLatchesAndTheLatchesExcludeEachOther) {
    for (const ModifierButton& c : ModifierButtons()) {
        ClickAt(*c.button, Qt::RightButton);
        EXPECT_EQ(form.Held(), c.modifier);
        EXPECT_EQ(PressedButtons(form), QStringList{c.button->objectName()});
    }
    EXPECT_TRUE(recorder.Take().empty());
}

// Right and middle clicks on other buttons do nothing. Unlike a key-down of S, a left click on SET
// keeps CAT latched, so both Set and L- carry it.
TEST_F(KeyFormMouse, OtherButtonsIgnoreRightClicksAndLeftClicksKeepTheLatch) {
    ClickAt(*form.sb_Set, Qt::RightButton);
    ClickAt(*form.sb_LPlus, Qt::MiddleButton);
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_TRUE(PressedButtons(form).isEmpty());

    ClickAt(*form.sb_CAT, Qt::RightButton);
    ClickAt(*form.sb_Set, Qt::LeftButton);
    ClickAt(*form.sb_LMinus, Qt::LeftButton);
    EXPECT_EQ(recorder.Take(), (std::vector<Trigger>{{KeyAction::Set, Modifier::CAT},
                                                     {KeyAction::LMinus, Modifier::CAT}}));
    EXPECT_EQ(form.Held(), Modifier::CAT);
}

// Moving onto either button of a pair makes it the hover button, and the wheel then steps that
// pair's setting. A turn towards the user gives the plus or right action, a turn away the minus or
// left; a triple delta still gives a single trigger.
TEST_F(KeyFormMouse, WheelStepsTheSettingOfTheLastReportingButton) {
    const struct {
        KeypadButton* hovered;
        KeyAction towards;
        KeyAction away;
    } cases[] = {{form.sb_BandMinus, KeyAction::BandPlus, KeyAction::BandMinus},
                 {form.sb_BandPlus, KeyAction::BandPlus, KeyAction::BandMinus},
                 {form.sb_LMinus, KeyAction::LPlus, KeyAction::LMinus},
                 {form.sb_LPlus, KeyAction::LPlus, KeyAction::LMinus},
                 {form.sb_CMinus, KeyAction::CPlus, KeyAction::CMinus},
                 {form.sb_CPlus, KeyAction::CPlus, KeyAction::CMinus},
                 {form.sb_Left, KeyAction::RightArrow, KeyAction::LeftArrow},
                 {form.sb_Right, KeyAction::RightArrow, KeyAction::LeftArrow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hovered->objectName().toStdString());
        MoveOnto(*c.hovered);
        EXPECT_EQ(form.HoverButton(), c.hovered);
        TurnWheel(*c.hovered, kTowardsUser);
        TurnWheel(*c.hovered, kAwayFromUser);
        TurnWheel(*c.hovered, 3 * kTowardsUser);
        EXPECT_EQ(recorder.Take(), (std::vector<Trigger>{{c.towards}, {c.away}, {c.towards}}))
            << "one step per wheel event, however far it turned";
    }
}

// The hover stays with the last button that reported it. ANT, the ALARM lamp and TUNE leave
// sb_LMinus as the hover, so the wheel over ANT or ALARM still steps L, and with POWER latched the
// step carries Power.
TEST_F(KeyFormMouse, ButtonsAndLampsThatDoNotReportLeaveTheHoverAsItWas) {
    MoveOnto(*form.sb_LMinus);
    MoveOnto(*form.sb_Antenna);
    MoveOnto(*form.stALARM);
    MoveOnto(*form.sb_Tune);
    EXPECT_EQ(form.HoverButton(), form.sb_LMinus);
    TurnWheel(*form.sb_Antenna, kTowardsUser);
    TurnWheel(*form.stALARM, kAwayFromUser);
    EXPECT_EQ(recorder.Take(), (std::vector<Trigger>{{KeyAction::LPlus}, {KeyAction::LMinus}}));

    ClickAt(*form.sb_Power, Qt::RightButton);
    TurnWheel(*form.sb_Antenna, kTowardsUser);
    EXPECT_EQ(recorder.Take(), (std::vector<Trigger>{{KeyAction::LPlus, Modifier::Power}}))
        << "the wheel's steps combine with a held modifier";
}

// Panels and the form itself do report the hover, and then the wheel does nothing. The stTUNE lamp
// leaves pnlLeft as the hover, and neither a panel nor the window background steps anything.
TEST_F(KeyFormMouse, WheelOverPanelOrWindowBackgroundDoesNothing) {
    MoveOnto(*form.sb_CPlus);
    MoveOnto(*form.pnlLeft, QPoint(3, 3));
    EXPECT_EQ(form.HoverButton(), form.pnlLeft);
    MoveOnto(*form.stTUNE);
    EXPECT_EQ(form.HoverButton(), form.pnlLeft);
    TurnWheel(*form.pnlLeft, kTowardsUser);
    TurnWheel(*form.stTUNE, kTowardsUser);

    MoveOnto(*form.sb_Right);
    MoveOnto(form, QPoint(2, 2));
    EXPECT_EQ(form.HoverButton(), &form);
    TurnWheel(form, kAwayFromUser);
    EXPECT_TRUE(recorder.Take().empty());
}

// The wheel acts only while the keypad is the active window; showing another window takes that
// away.
TEST_F(KeyFormMouse, WheelDoesNothingWhileAnotherWindowIsActive) {
    MoveOnto(*form.sb_LPlus);
    QWidget other;
    ShowWindow(other, true);
    ASSERT_FALSE(form.isActiveWindow());

    TurnWheel(*form.sb_LPlus, kTowardsUser);
    EXPECT_TRUE(recorder.Take().empty());
}

// Greyed buttons ignore every click, so they neither latch nor send. Toggle still latches CAT from
// code, and a left click cannot undo it. Moving onto a greyed button passes the hover to its
// panel, and the wheel then steps nothing.
TEST_F(KeyFormMouse, DisabledButtonsIgnoreTheMouseEntirely) {
    EnableKeyActions(actions, false);
    for (KeypadButton* button : form.findChildren<KeypadButton*>()) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    }
    for (Qt::MouseButton mouse : {Qt::RightButton, Qt::LeftButton, Qt::MiddleButton}) {
        ClickAt(*form.sb_Power, mouse);
        ClickAt(*form.sb_Input, mouse);
    }
    EXPECT_EQ(form.Held(), Modifier::None);
    form.sb_CAT->Toggle();
    ClickAt(*form.sb_CAT, Qt::LeftButton);
    EXPECT_EQ(form.Held(), Modifier::CAT) << "a greyed button cannot be unlatched by the mouse";

    MoveOnto(*form.sb_LMinus);
    EXPECT_EQ(form.HoverButton(), form.pnlLeft) << "a greyed button lets the move through";
    TurnWheel(*form.sb_LMinus, kTowardsUser);
    EXPECT_TRUE(recorder.Take().empty());
}

// The count checks that close() reports closeBoxPressed exactly once.
TEST_F(KeyFormMouse, CloseBoxIsReportedWhileStillVisible) {
    bool visibleWhenReported = false;
    int reports = 0;
    QObject::connect(&form, &TKeyForm::closeBoxPressed, [&] {
        visibleWhenReported = form.isVisible();
        ++reports;
    });
    form.close();
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(visibleWhenReported);
    EXPECT_FALSE(form.isVisible());
}

// Place takes the top coordinate first and the left second, and the last argument shows or hides.
// Place(300, 40, false) moves the form to x 40, y 300 and hides it.
TEST_F(KeyFormMouse, PlaceMovesAndShowsOrHides) {
    form.Place(300, 40, false);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.pos(), QPoint(40, 300));
    form.Place(120, 10, true);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.pos(), QPoint(10, 120));
}

// Every button is 56 by 22. The columns start at x 9, 65, 121 and 177, with rows at y 16 and 57 in
// both panels. TUNE and OPERATE sit alone on a third row at y 97. Arrow glyphs mark the minus or
// left and plus or right buttons, and ON and OFF use green and red text.
TEST_F(KeyFormMouse, LayoutOfTheButtons) {
    const struct {
        KeypadButton* button;
        KeypadPanel* panel;
        QPoint position;
        KeyAction key;
        ArrowGlyph glyph;
        QRgb text;
    } cases[] = {
        {form.sb_Input, form.pnlLeft, {9, 16}, KeyAction::Input, ArrowGlyph::None, kTextBlack},
        {form.sb_Antenna, form.pnlLeft, {65, 16}, KeyAction::Ant, ArrowGlyph::None, kTextBlack},
        {form.sb_LMinus, form.pnlLeft, {121, 16}, KeyAction::LMinus, ArrowGlyph::Left, kTextBlack},
        {form.sb_LPlus, form.pnlLeft, {177, 16}, KeyAction::LPlus, ArrowGlyph::Right, kTextBlack},
        {form.sb_BandMinus,
         form.pnlLeft,
         {9, 57},
         KeyAction::BandMinus,
         ArrowGlyph::Left,
         kTextBlack},
        {form.sb_BandPlus,
         form.pnlLeft,
         {65, 57},
         KeyAction::BandPlus,
         ArrowGlyph::Right,
         kTextBlack},
        {form.sb_CMinus, form.pnlLeft, {121, 57}, KeyAction::CMinus, ArrowGlyph::Left, kTextBlack},
        {form.sb_CPlus, form.pnlLeft, {177, 57}, KeyAction::CPlus, ArrowGlyph::Right, kTextBlack},
        {form.sb_Tune, form.pnlLeft, {149, 97}, KeyAction::Tune, ArrowGlyph::None, kTextBlack},
        {form.sb_Display, form.pnlRight, {9, 16}, KeyAction::Display, ArrowGlyph::None, kTextBlack},
        {form.sb_Left, form.pnlRight, {65, 16}, KeyAction::LeftArrow, ArrowGlyph::Left, kTextBlack},
        {form.sb_Right,
         form.pnlRight,
         {121, 16},
         KeyAction::RightArrow,
         ArrowGlyph::Right,
         kTextBlack},
        {form.sb_ON, form.pnlRight, {177, 16}, KeyAction::On, ArrowGlyph::None, kTextGreen},
        {form.sb_Power, form.pnlRight, {9, 57}, KeyAction::Power, ArrowGlyph::None, kTextBlack},
        {form.sb_CAT, form.pnlRight, {65, 57}, KeyAction::CAT, ArrowGlyph::None, kTextBlack},
        {form.sb_Set, form.pnlRight, {121, 57}, KeyAction::Set, ArrowGlyph::None, kTextBlack},
        {form.sb_OFF, form.pnlRight, {177, 57}, KeyAction::Off, ArrowGlyph::None, kTextRed},
        {form.sb_Operate,
         form.pnlRight,
         {37, 97},
         KeyAction::Operate,
         ArrowGlyph::None,
         kTextBlack},
    };
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Term_QX_FENTIX_232: Keypad"));
    // Two panels 242 wide, at x 7 and x 260, inside a 508 by 152 window.
    EXPECT_EQ(form.size(), QSize(508, 152));
    EXPECT_EQ(form.pnlLeft->geometry(), QRect(7, 11, 242, 132));
    EXPECT_EQ(form.pnlRight->geometry(), QRect(260, 11, 242, 132));
    EXPECT_EQ(form.findChildren<KeypadButton*>().size(), 18);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        EXPECT_EQ(c.button->parentWidget(), c.panel);
        EXPECT_EQ(c.button->geometry(), QRect(c.position, QSize(56, 22)));
        EXPECT_EQ(&c.button->Action(), actions.Key(c.key));
        // Each button's tooltip must equal the tooltip of its action.
        EXPECT_EQ(c.button->toolTip(), actions.Key(c.key)->toolTip());
        EXPECT_EQ(c.button->Glyph(), c.glyph);
        EXPECT_EQ(c.button->TextColor(), QColor::fromRgb(c.text));
    }
}

}  // namespace
}  // namespace rcterm::test
