/*
 * Tests KeypadPanel and KeypadButton. Each panel is one group in which at most one button is
 * pressed. A button joins the group when pressed and leaves it, back to index 0, when released. A
 * mouse click triggers the button's action without pressing it. A button follows its action's
 * tooltip and enabled state. Accelerator parsing of captions is tested separately, without a
 * panel.
 */
#include "keys/keypad_panel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QWidget>

#include "keypad_fixture.h"
#include "keys/keypad_button.h"

namespace rcterm::test {
namespace {

// Two panels of two buttons each, on plain actions.
class KeypadPanelTest : public testing::Test {
  protected:
    void SetUp() override { ShowWindow(window, false); }

    QWidget window;
    QAction actionA{QStringLiteral("&A"), &window};
    QAction actionB{QStringLiteral("&B"), &window};
    QAction actionC{QStringLiteral("&C"), &window};
    KeypadPanel left{"left", QRect(0, 0, 130, 40), &window};
    KeypadPanel right{"right", QRect(0, 50, 130, 40), &window};
    // a and b share the left panel and therefore its group; c is alone in the right panel.
    KeypadButton* a = left.AddButton("a", actionA, QRect(3, 3, 56, 22));
    KeypadButton* b = left.AddButton("b", actionB, QRect(64, 3, 56, 22));
    KeypadButton* c = right.AddButton("c", actionC, QRect(3, 3, 56, 22));
};

TEST_F(KeypadPanelTest, PressReleaseAndToggleFollowTheGroupNumber) {
    // Before any Press, a has group index 0, and SetPressed has no effect there.
    a->SetPressed(true);
    EXPECT_FALSE(a->IsPressed()) << "group 0 cannot be pressed";

    a->Press();
    EXPECT_TRUE(a->IsPressed());
    EXPECT_EQ(a->GroupIndex(), 1);

    // Toggle keeps group index 1, so a later Toggle or SetPressed can press a again.
    a->Toggle();
    EXPECT_FALSE(a->IsPressed()) << "the only pressed button of its group can still be unpressed";
    EXPECT_EQ(a->GroupIndex(), 1);
    a->Toggle();
    EXPECT_TRUE(a->IsPressed());

    // Release resets the index to 0, which is why the following SetPressed is ignored.
    a->Release();
    EXPECT_FALSE(a->IsPressed());
    EXPECT_EQ(a->GroupIndex(), 0);
    a->SetPressed(true);
    EXPECT_FALSE(a->IsPressed()) << "a released button has left its group";

    // b is released first so that it starts from group 0, like a button that was never pressed.
    b->Release();
    b->Toggle();
    EXPECT_TRUE(b->IsPressed()) << "toggle joins the group first";
}

TEST_F(KeypadPanelTest, OnePressedButtonPerPanel) {
    a->Press();
    c->Press();
    // Pressing b unpresses a, but a keeps group index 1. That is why the Toggle below can press a
    // and unpress b.
    b->Press();
    EXPECT_FALSE(a->IsPressed()) << "b took the group of the left panel";
    EXPECT_EQ(a->GroupIndex(), 1);
    EXPECT_TRUE(b->IsPressed());
    EXPECT_TRUE(c->IsPressed()) << "the right panel is a group of its own";

    a->Toggle();
    EXPECT_TRUE(a->IsPressed());
    EXPECT_FALSE(b->IsPressed());
}

TEST_F(KeypadPanelTest, MouseClickExecutesWithoutPressing) {
    QSignalSpy triggeredB(&actionB, &QAction::triggered);
    a->Press();

    // The click must trigger actionB exactly once while leaving the pressed state of both buttons
    // unchanged.
    ClickAt(*b, Qt::LeftButton);

    EXPECT_EQ(triggeredB.count(), 1);
    EXPECT_FALSE(b->IsPressed());
    EXPECT_TRUE(a->IsPressed()) << "a click releases nothing";
}

TEST_F(KeypadPanelTest, FollowsTheActionAndGreysOut) {
    // The tooltip is taken from the action. Buttons accept no keyboard focus and show a
    // pointing-hand cursor.
    actionA.setToolTip(QStringLiteral("Alt+A"));
    EXPECT_EQ(a->toolTip(), QStringLiteral("Alt+A"));
    EXPECT_FALSE(a->hasFocus());
    EXPECT_EQ(a->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(a->cursor().shape(), Qt::PointingHandCursor);

    QSignalSpy triggeredA(&actionA, &QAction::triggered);
    // Disabling the action disables the button, and a click then triggers nothing. Press still
    // works on the disabled button.
    actionA.setEnabled(false);
    EXPECT_FALSE(a->isEnabled());
    ClickAt(*a, Qt::LeftButton);
    EXPECT_EQ(triggeredA.count(), 0);

    a->Press();
    EXPECT_TRUE(a->IsPressed()) << "the pressed state still shows on a greyed button";

    actionA.setEnabled(true);
    EXPECT_TRUE(a->isEnabled());
}

// The character after a single '&' is upper-cased. "&&" stands for a literal ampersand and is
// skipped, so "A&&&b" gives B. A trailing '&' or no '&' at all gives a null QChar.
TEST(KeypadButtonAccelerator, IsTheLetterAfterTheAmpersand) {
    const struct {
        const char* caption;
        QChar accelerator;
    } cases[] = {{"T&UNE", u'U'},  {"      &l", u'L'}, {"L      ", QChar()}, {"&-    ", u'-'},
                 {"    &+", u'+'}, {"A&&B", QChar()},  {"A&&&b", u'B'},      {"ON&", QChar()}};
    QWidget window;
    for (const auto& [caption, accelerator] : cases) {
        QAction action(QString::fromLatin1(caption));
        KeypadButton button(action, &window);
        EXPECT_EQ(button.Accelerator(), accelerator) << caption;
    }
}

}  // namespace
}  // namespace rcterm::test
