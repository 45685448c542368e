#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include "app/terminal_fixture.h"

namespace rcterm::test {
namespace {

// Keys go in through the window, as the window system delivers them: to the focus widget or the
// open menu, after the shortcuts, so the menu bar's hold on the keyboard shows.
class MenuEscape : public TerminalFixture {
  protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        CreateForm();
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    QWindow* Window() const { return form_->windowHandle(); }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Window(), key, modifiers);
    }

    bool MenuOpen() const { return QApplication::activePopupWidget() != nullptr; }

    // The ways into the menu bar: a menu's Alt letter, a click on a menu title, Alt alone.
    void Open(char how) {
        switch (how) {
            case 'V':
            case 'F':
            case 'H':
                Press(static_cast<Qt::Key>(how), Qt::AltModifier);
                break;
            case 'c': {
                QMenuBar* bar = form_->menuBar();
                const QRect title = bar->actionGeometry(bar->actions().at(1));
                QTest::mouseClick(Window(), Qt::LeftButton, {},
                                  bar->mapTo(form_.get(), title.center()));
                break;
            }
            default:
                QTest::keyPress(Window(), Qt::Key_Alt, Qt::AltModifier);
                QTest::keyRelease(Window(), Qt::Key_Alt, Qt::NoModifier);
                break;
        }
    }
};

TEST_F(MenuEscape, AfterEscLeavesAMenuTheLetterFReachesTheAmplifierAtOnce) {
    ConnectToSimulator();
    struct Case {
        const char* name;
        char open;
        int escapes;
    };
    const Case cases[] = {
        {"Alt+V, Esc", 'V', 1},        {"Alt+F, Esc", 'F', 1},     {"Alt+H, Esc, Esc", 'H', 2},
        {"View clicked, Esc", 'c', 1}, {"Alt alone, Esc", 'a', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The headless platform leaves the window inactive after a menu; a window manager not.
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        prompts_.asked.clear();
        Open(c.open);
        for (int i = 0; i < c.escapes; ++i) {
            Press(Qt::Key_Escape);
        }
        EXPECT_FALSE(MenuOpen());
        EXPECT_FALSE(form_->menuBar()->hasFocus());
        EXPECT_EQ(form_->menuBar()->activeAction(), nullptr);

        // F released asks to switch off; Yes sends the OFF code.
        prompts_.yesNoAnswers = {true};
        Press(Qt::Key_F);
        EXPECT_FALSE(MenuOpen());
        EXPECT_EQ(
            prompts_.asked,
            QStringList{"ask|Term_QX_Fentix_232|Do you wish to switch the ZELTRA linear off?"});
        WaitForPolls(1);
        EXPECT_EQ(KeyCodesReceived(), std::vector<std::uint8_t>{10});
        sim_->clearFrames();
    }
}

TEST_F(MenuEscape, AMenuOpenedByAltAndALetterStillWorksByKeys) {
    // Alt+V, then the access letter of "Display Preset &2".
    Press(Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(MenuOpen());
    Press(Qt::Key_2);
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(form_->Settings().presetItem, 2);
}

}  // namespace
}  // namespace rcterm::test
