/*
 * Checks how the main window turns keyboard input into the amplifier keypad's key actions and
 * button states, through a fixture that builds and activates the form. WatchKeyActions attaches
 * one QSignalSpy per key action, keyed by object name, and Triggered reads and then clears those
 * spies. Tests that call Triggered must call WatchKeyActions first, because Triggered looks each
 * spy up with map::at, which throws for a missing name. Send builds raw QKeyEvents so that the
 * auto-repeat flag can be set, which QTest's key helpers do not expose.
 */
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <map>

#include "app/connection_control.h"
#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "keys/basic_keypad.h"
#include "keys/full_keypad.h"
#include "keys/keypad_button.h"

namespace rcterm::test {
namespace {

class MainKeys : public TerminalFixture {
  protected:
    // Each test starts with the form created and active, so that QTest key clicks reach it.
    void SetUp() override {
        TerminalFixture::SetUp();
        CreateForm();
        Activate();
    }

    // Called again before cases whose keys may move activation to a keypad window. An ASSERT here
    // only returns from this helper, so the calling test goes on but is marked failed.
    void Activate() {
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    // Counts the triggers of every key action from now on.
    void WatchKeyActions() {
        // emplace leaves an existing entry in place, so a second call, or two actions sharing a
        // name, keeps the first spy.
        for (QAction* action : form_->Actions().keyActions) {
            spies_.emplace(action->objectName(),
                           std::make_unique<QSignalSpy>(action, &QAction::triggered));
        }
    }

    // The key actions triggered since the last call, as "name*count" in action-list order.
    QStringList Triggered() {
        QStringList triggered;
        for (QAction* action : form_->Actions().keyActions) {
            QSignalSpy& spy = *spies_.at(action->objectName());
            // A spy with count 1 gives the bare name, count 4 gives "actLPlus*4", and count 0 adds
            // nothing. The clear below means the next call reports only triggers that came after
            // this one.
            if (spy.count() == 1) {
                triggered << action->objectName();
            } else if (spy.count() > 1) {
                triggered << QString("%1*%2").arg(action->objectName()).arg(spy.count());
            }
            spy.clear();
        }
        return triggered;
    }

    // A key event as the window system delivers it, auto-repeat included; no shortcut sees it.
    void Send(QEvent::Type type, int key, const QString& text, bool autoRepeat = false,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // sendEvent delivers synchronously, so the stack-allocated event outlives its delivery.
        QKeyEvent event(type, key, modifiers, text, autoRepeat);
        QApplication::sendEvent(form_.get(), &event);
    }

    // Owns the spies, which are destroyed with the fixture.
    std::map<QString, std::unique_ptr<QSignalSpy>> spies_;
};

TEST_F(MainKeys, TypedCharactersAndCtrlLettersExecuteTheirKeys) {
    // Connects first so the key actions can fire, and watches only afterwards so that connecting
    // adds no counts.
    ConnectToSimulator();
    WatchKeyActions();
    struct Case {
        char key;
        Qt::KeyboardModifiers modifiers;
        QStringList expected;
    };
    // An empty expected list means the key fires no action at all. The F case expects actOff
    // because keyClick sends the release too.
    const Case cases[] = {
        {'l', Qt::NoModifier, {"actLPlus"}},
        {'L', Qt::ShiftModifier, {"actLPlus"}},
        {'+', Qt::NoModifier, {"actRightArrow"}},
        {'+', Qt::KeypadModifier, {"actRightArrow"}},
        {'-', Qt::NoModifier, {"actLeftArrow"}},
        {'a', Qt::NoModifier, {"actAnt"}},
        {'b', Qt::NoModifier, {"actBandPlus"}},
        {'c', Qt::NoModifier, {"actCPlus"}},
        {'d', Qt::NoModifier, {"actDisplay"}},
        {'i', Qt::NoModifier, {"actInput"}},
        {'n', Qt::NoModifier, {"actOn"}},
        {'o', Qt::NoModifier, {"actOperate"}},
        {'p', Qt::NoModifier, {"actPower"}},
        {'s', Qt::NoModifier, {"actSet"}},
        {'t', Qt::NoModifier, {"actCAT"}},
        {'u', Qt::NoModifier, {"actTune"}},
        // The minus keys come from the keypads' Ctrl handling; the letter itself types nothing.
        {'l', Qt::ControlModifier, {"actLMinus"}},
        {'b', Qt::ControlModifier, {"actBandMinus"}},
        {'c', Qt::ControlModifier, {"actCMinus"}},
        {'l', Qt::AltModifier, {}},
        {'q', Qt::NoModifier, {}},
        {'5', Qt::NoModifier, {}},
        {'k', Qt::NoModifier, {}},
        {'f', Qt::NoModifier, {"actOff"}},  // the question, on the key-up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + " with modifiers " + std::to_string(c.modifiers));
        // Reactivates before every case because K in the table can bring a keypad window to the
        // front.
        Activate();
        QTest::keyClick(form_.get(), c.key, c.modifiers);
        // Triggered clears the spies, so each case sees only its own triggers.
        EXPECT_EQ(Triggered(), c.expected);
    }
}

TEST_F(MainKeys, AutoRepeatRepeatsTheKeyAndTheButtonStaysPressedUntilLetGo) {
    // Enables the key actions without a simulator, so this test runs offline.
    form_->EnableKeyActions();
    WatchKeyActions();
    KeypadButton& lPlus = *form_->KeyForm().sb_LPlus;
    // One real press followed by three auto-repeat release/press pairs gives 1 + 3 = 4 triggers.
    // The auto-repeat releases in between must leave the button pressed.
    Send(QEvent::KeyPress, Qt::Key_L, "l");
    for (int i = 0; i < 3; ++i) {
        Send(QEvent::KeyRelease, Qt::Key_L, "l", true);
        EXPECT_TRUE(lPlus.IsPressed());
        Send(QEvent::KeyPress, Qt::Key_L, "l", true);
    }
    EXPECT_EQ(Triggered(), QStringList({"actLPlus*4"}));
    EXPECT_TRUE(lPlus.IsPressed());
    // Only the real release lifts the button, and it triggers nothing more.
    Send(QEvent::KeyRelease, Qt::Key_L, "l");
    EXPECT_FALSE(lPlus.IsPressed());
    EXPECT_EQ(Triggered(), QStringList());
}

TEST_F(MainKeys, EveryOtherKeyGoesToBothKeypadsOfflineToo) {
    // Runs offline, where the key actions stay disabled, so the spies must end with no counts at
    // all.
    WatchKeyActions();
    TKeyForm& full = form_->KeyForm();
    TJKeypad& basic = form_->JKeypad();
    // The basic keypad is hidden, yet its button is still expected to follow the key.
    ASSERT_FALSE(basic.isVisible());
    // Tried once without modifiers and once with Alt.
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        Activate();
        QTest::keyPress(form_.get(), Qt::Key_I, modifiers);
        EXPECT_TRUE(full.sb_Input->IsPressed());
        EXPECT_TRUE(basic.sb_Input->IsPressed());
        QTest::keyRelease(form_.get(), Qt::Key_I, modifiers);
        EXPECT_FALSE(full.sb_Input->IsPressed());
        EXPECT_FALSE(basic.sb_Input->IsPressed());
    }
    // Holding P holds POWER on the full keypad until P is let go.
    QTest::keyPress(form_.get(), Qt::Key_P);
    // Held reports the modifier key that is down on the full keypad.
    EXPECT_EQ(full.Held(), Modifier::Power);
    QTest::keyRelease(form_.get(), Qt::Key_P);
    EXPECT_EQ(full.Held(), Modifier::None);
    EXPECT_EQ(Triggered(), QStringList());
}

TEST_F(MainKeys, KBringsTheVisibleKeypadToTheFrontFullOneFirst) {
    QWidget& full = form_->KeyForm();
    QWidget& basic = form_->JKeypad();
    QTest::keyClick(form_.get(), Qt::Key_K);
    // On a first start only the full keypad is visible, so plain K activates it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&full));

    Activate();
    // Ctrl+J shows the basic keypad, and Shift+K then activates that one.
    QTest::keyClick(form_.get(), Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(basic.isVisible());
    Activate();
    QTest::keyClick(form_.get(), Qt::Key_K, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&basic));

    Activate();
    QTest::keyClick(form_.get(), Qt::Key_J, Qt::ControlModifier);
    ASSERT_FALSE(basic.isVisible());
    Activate();
    // With the basic keypad hidden again, Ctrl+Alt+K must leave the form active. The wait below
    // gives a window change time to happen before the check.
    QTest::keyClick(form_.get(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), form_.get());
}

TEST_F(MainKeys, FAsksOnItsKeyUpOncePerReleaseOnlyWhileOnline) {
    QAction* off = form_->Actions().Key(KeyAction::Off);
    QSignalSpy asked(off, &QAction::triggered);
    form_->EnableKeyActions();
    QTest::keyClick(form_.get(), Qt::Key_F);
    // Enabled but offline, F triggers nothing, so being online is needed as well as being enabled.
    EXPECT_EQ(asked.count(), 0);

    ConnectToSimulator();
    Activate();
    QTest::keyPress(form_.get(), Qt::Key_F);
    // The key-down alone does not trigger; only the release does, and Shift+F behaves the same
    // way.
    EXPECT_EQ(asked.count(), 0);
    QTest::keyRelease(form_.get(), Qt::Key_F);
    EXPECT_EQ(asked.count(), 1);
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::ShiftModifier);
    EXPECT_EQ(asked.count(), 2);
    // Held down, F repeats its key-down but asks once, when let go.
    Send(QEvent::KeyPress, Qt::Key_F, "f");
    // A real press, one auto-repeat pair, then a real release: the count goes from 2 to 3, not 4.
    Send(QEvent::KeyRelease, Qt::Key_F, "f", true);
    Send(QEvent::KeyPress, Qt::Key_F, "f", true);
    Send(QEvent::KeyRelease, Qt::Key_F, "f");
    EXPECT_EQ(asked.count(), 3);

    // While OFF is disabled (a firmware update runs) F asks nothing.
    off->setEnabled(false);
    // A disabled QAction emits no triggered signal, so the count stays at 3.
    QTest::keyClick(form_.get(), Qt::Key_F);
    EXPECT_EQ(asked.count(), 3);
}

TEST_F(MainKeys, CtrlFFreezesThePictureAndDoesNotAsk) {
    ConnectToSimulator();
    Activate();
    QAction* off = form_->Actions().Key(KeyAction::Off);
    QSignalSpy asked(off, &QAction::triggered);
    QAction* freeze = form_->Actions().actFreeze;
    // Freeze is disabled until a connection exists, so this assert depends on the
    // ConnectToSimulator call above.
    ASSERT_TRUE(freeze->isEnabled());
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(freeze->isChecked());
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(freeze->isChecked());
    EXPECT_EQ(asked.count(), 0);
    // Ctrl let go before F: the key-up comes without Ctrl and still must not ask.
    QTest::keyPress(form_.get(), Qt::Key_F, Qt::ControlModifier);
    // After this single Ctrl+F press the freeze state has toggled only once, so it is checked
    // again.
    QTest::keyRelease(form_.get(), Qt::Key_F);
    EXPECT_TRUE(freeze->isChecked());
    EXPECT_EQ(asked.count(), 0);
}

}  // namespace
}  // namespace rcterm::test
