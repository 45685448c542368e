/*
 * Tests where the full and basic keypad windows go and which one shows. Home (Ctrl+H) and park
 * (Ctrl+N) place them under the main window's outer frame. Ctrl+K and Ctrl+J switch between the
 * two keypads, which share one place. The tests also cover the close box, the order of show and
 * hide for serial and USB forms, and the places and choice that survive a restart. Press sends
 * each shortcut to the active main window, and ShowHideLog records Show and Hide events.
 */
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "dialogs/wait_form.h"
#include "keys/basic_keypad.h"
#include "keys/full_keypad.h"
#include "program/program_description.h"

namespace rcterm::test {
namespace {

class KeypadPlacing : public TerminalFixture {
  protected:
    void CreateUsbForm() {
        // Replaces the fixture's serial form with one built from the USB program description,
        // reusing the fixture's prompts and window thread.
        form_ = std::make_unique<TForm1>(UsbProgram(), prompts_, windowThread_);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }

    // Shortcuts belong to the active window: the main window, as the user presses them.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        // Shortcuts only act in the active window, so the main window is activated first. A failed
        // ASSERT here returns from Press only, and the test carries on.
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        QTest::keyClick(form_.get(), key, modifiers);
    }

    QWidget& Full() { return form_->KeyForm(); }
    QWidget& Basic() { return form_->JKeypad(); }
    // Right below the main window's real outer frame.
    QPoint BelowMain() {
        const QRect main = form_->frameGeometry();
        // QRect::bottom() is top + height − 1, hence the +1. A frame at top 90 with height 400 has
        // bottom 489, so the keypads go to 490.
        return QPoint(main.left(), main.bottom() + 1);
    }
};

TEST_F(KeypadPlacing, HomeAndParkPutTheKeypadsRightBelowTheMainWindow) {
    CreateForm();
    form_->move(300, 200);
    Press(Qt::Key_H);
    // Home moves the main window to the origin, and both keypads go to its frame bottom + 1, which
    // is 283 at the default size.
    EXPECT_EQ(form_->pos(), QPoint(0, 0));
    EXPECT_EQ(Full().pos(), QPoint(0, 283));
    EXPECT_EQ(Full().pos(), BelowMain());
    EXPECT_EQ(Basic().pos(), QPoint(0, 283));
    // The wait form keeps an offset of (8, 50) from the main window, after Home and after park
    // alike.
    EXPECT_EQ(form_->WaitForm().pos(), QPoint(8, 50));
    // The visible keypad comes to the front.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Full()));

    form_->move(120, 90);
    form_->SetOuterWidth(600);
    form_->SetOuterHeight(400);
    // Park leaves the main window in place. With outer height 400 at y 90, the keypads land at 490
    // and the wait form at (128, 140).
    Press(Qt::Key_N);
    EXPECT_EQ(form_->pos(), QPoint(120, 90));
    EXPECT_EQ(Full().pos(), QPoint(120, 490));
    EXPECT_EQ(Full().pos(), BelowMain());
    EXPECT_EQ(Basic().pos(), QPoint(120, 490));
    EXPECT_EQ(form_->WaitForm().pos(), QPoint(128, 140));
    // The basic keypad is moved too, though hidden, so it is already in place when it is shown.
    EXPECT_FALSE(Basic().isVisible());
}

TEST_F(KeypadPlacing, ParkKeepsTheKeypadsOnTheScreen) {
    CreateForm();
    const QRect screen = form_->screen()->availableGeometry();
    // The main window's bottom edge at the screen's bottom: below it there is no room.
    form_->move(100, screen.bottom() + 1 - form_->OuterSize().height());
    Press(Qt::Key_N);
    EXPECT_TRUE(screen.contains(Full().frameGeometry()));
    EXPECT_EQ(Full().x(), 100);
    EXPECT_TRUE(screen.contains(Basic().frameGeometry()));
}

TEST_F(KeypadPlacing, OneKeypadAtATimeAtTheSharedPlace) {
    CreateForm();
    MainActions& a = form_->Actions();
    EXPECT_TRUE(Full().isVisible());
    EXPECT_FALSE(Basic().isVisible());
    EXPECT_EQ(Full().pos(), QPoint(0, 280));

    // Ctrl+K twice: hidden, then back at the same place.
    Press(Qt::Key_K);
    EXPECT_FALSE(Full().isVisible());
    EXPECT_FALSE(Basic().isVisible());
    EXPECT_FALSE(a.actKeypad->isChecked());
    Press(Qt::Key_K);
    EXPECT_TRUE(Full().isVisible());
    EXPECT_EQ(Full().pos(), QPoint(0, 280));
    EXPECT_TRUE(a.actKeypad->isChecked());

    // Ctrl+J replaces the full keypad by the basic one, at the full keypad's place.
    Full().move(50, 400);
    Press(Qt::Key_J);
    EXPECT_FALSE(Full().isVisible());
    EXPECT_TRUE(Basic().isVisible());
    EXPECT_EQ(Basic().pos(), QPoint(50, 400));
    EXPECT_TRUE(a.actJKeypad->isChecked());
    EXPECT_FALSE(a.actKeypad->isChecked());

    // Hiding hands the place on: the full keypad reappears where the basic one was.
    Basic().move(70, 420);
    Press(Qt::Key_J);
    EXPECT_FALSE(Basic().isVisible());
    EXPECT_EQ(Full().pos(), QPoint(70, 420));
    Press(Qt::Key_K);
    EXPECT_TRUE(Full().isVisible());
    EXPECT_EQ(Full().pos(), QPoint(70, 420));
}

TEST_F(KeypadPlacing, CloseBoxHidesUnchecksAndHandsThePlaceOn) {
    CreateForm();
    MainActions& a = form_->Actions();
    Full().move(60, 300);
    // close() goes through the same path as the close box: the keypad is hidden, its action
    // unchecked and its place handed to the other keypad.
    Full().close();
    EXPECT_FALSE(Full().isVisible());
    EXPECT_FALSE(a.actKeypad->isChecked());
    EXPECT_FALSE(Basic().isVisible());
    EXPECT_EQ(Basic().pos(), QPoint(60, 300));

    Press(Qt::Key_J);
    EXPECT_TRUE(Basic().isVisible());
    EXPECT_EQ(Basic().pos(), QPoint(60, 300));
    Basic().move(80, 320);
    Basic().close();
    EXPECT_FALSE(Basic().isVisible());
    EXPECT_FALSE(a.actJKeypad->isChecked());
    EXPECT_EQ(Full().pos(), QPoint(80, 320));
}

// Records the order in which the two keypad windows are shown and hidden.
class ShowHideLog : public QObject {
  public:
    // Only the full keypad is kept, and any other watched object is logged as "basic".
    ShowHideLog(QWidget& full, QWidget& basic) : full_(full) {
        full.installEventFilter(this);
        basic.installEventFilter(this);
    }
    QStringList log;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const char* name = watched == &full_ ? "full" : "basic";
        if (event->type() == QEvent::Show) {
            log << QString("%1 shown").arg(name);
        } else if (event->type() == QEvent::Hide) {
            log << QString("%1 hidden").arg(name);
        }
        // Returning false lets every event still reach the keypad windows.
        return false;
    }

  private:
    QWidget& full_;
};

TEST_F(KeypadPlacing, SerialHidesTheOldKeypadFirstUsbShowsTheNewOneFirst) {
    CreateForm();
    ShowHideLog serial(Full(), Basic());
    Press(Qt::Key_J);
    // Serial: the old keypad is hidden before the new one is shown.
    EXPECT_EQ(serial.log, QStringList({"full hidden", "basic shown"}));
    form_->close();
    form_.reset();

    CreateUsbForm();
    ShowHideLog usb(Full(), Basic());
    Press(Qt::Key_J);
    // USB: the new keypad is shown before the old one is hidden, the reverse of serial.
    EXPECT_EQ(usb.log, QStringList({"basic shown", "full hidden"}));
}

TEST_F(KeypadPlacing, UsbHidingLeavesTheOtherKeypadWhereItIs) {
    CreateUsbForm();
    MainActions& a = form_->Actions();
    ASSERT_TRUE(Full().isVisible());
    Full().move(60, 300);
    Basic().move(200, 250);
    Press(Qt::Key_K);
    EXPECT_FALSE(Full().isVisible());
    // Unlike serial, hiding a keypad on a USB form leaves the other at (200, 250).
    EXPECT_EQ(Basic().pos(), QPoint(200, 250));

    // Showing still takes the other's place.
    Press(Qt::Key_J);
    EXPECT_EQ(Basic().pos(), QPoint(60, 300));
    Basic().move(90, 310);
    Basic().close();
    EXPECT_FALSE(Basic().isVisible());
    EXPECT_FALSE(a.actJKeypad->isChecked());
    EXPECT_EQ(Full().pos(), QPoint(60, 300));
}

TEST_F(KeypadPlacing, PlacesAndChoiceSurviveARestart) {
    CreateForm();
    Press(Qt::Key_J);
    Basic().move(70, 420);
    form_->close();
    form_.reset();
    // The same INI file the form writes on close. Positions are stored as Top and Left, and
    // visibility as 1 or 0.
    QSettings stored(SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("ApplicationJKeypadTop").toInt(), 420);
    EXPECT_EQ(stored.value("ApplicationJKeypadLeft").toInt(), 70);
    EXPECT_EQ(stored.value("ApplicationJKeypadVisible").toInt(), 1);
    EXPECT_EQ(stored.value("ApplicationKeypadVisible").toInt(), 0);

    CreateForm();
    EXPECT_TRUE(Basic().isVisible());
    EXPECT_FALSE(Full().isVisible());
    EXPECT_EQ(Basic().pos(), QPoint(70, 420));
    EXPECT_TRUE(form_->Actions().actJKeypad->isChecked());
    EXPECT_FALSE(form_->Actions().actKeypad->isChecked());
}

TEST_F(KeypadPlacing, UsbKeepsTheSharedPlaceOfTheVisibleKeypad) {
    CreateUsbForm();
    Press(Qt::Key_J);
    Basic().move(75, 410);
    form_->close();
    form_.reset();

    CreateUsbForm();
    EXPECT_TRUE(Basic().isVisible());
    EXPECT_EQ(Basic().pos(), QPoint(75, 410));
    // After the restart the hidden full keypad also sits at the visible basic keypad's place.
    EXPECT_EQ(Full().pos(), QPoint(75, 410));
}

}  // namespace
}  // namespace rcterm::test
