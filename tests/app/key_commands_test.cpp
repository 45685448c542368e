/*
 * Checks what key actions do on the link: the OFF confirmation, the ON line pulse that stops and
 * restarts polling, how held and repeated presses are folded, and how ON interacts with freeze,
 * disconnect and the offline state. ConnectWatched wraps the serial port in a RecordingTransport
 * before connecting, so pulse spans, write times and writing threads can be checked, and it waits
 * for a first poll. Key codes are read at the simulator.
 */
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <chrono>
#include <initializer_list>
#include <set>

#include "app/connection_control.h"
#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "keys/full_keypad.h"
#include "support/recording_transport.h"

namespace rcterm::test {
namespace {

using namespace std::chrono_literals;

// The main window against the simulator, with the link watched from our side as well.
class KeyCommandsTest : public TerminalFixture {
  protected:
    void ConnectWatched() {
        CreateForm();
        // Must be set before ConnectToSimulator so the port it opens is wrapped and link_ points
        // at it.
        form_->Connection().SetLinkDecorator([this](std::unique_ptr<Transport> port) {
            auto watched = std::make_unique<RecordingTransport>(std::move(port));
            link_ = watched.get();
            return watched;
        });
        ConnectToSimulator();
        WaitForPolls(1);
    }

    QAction* Key(KeyAction key) { return form_->Actions().Key(key); }

    RecordingTransport* link_ = nullptr;
};

TEST_F(KeyCommandsTest, OffAsksFirstAndSendsOnlyOnYes) {
    ConnectWatched();
    // The first OFF gets No, so only the question is recorded; the second gets Yes and sends code
    // 10.
    prompts_.yesNoAnswers = {false};
    Key(KeyAction::Off)->trigger();
    EXPECT_EQ(prompts_.asked,
              QStringList{"ask|Term_QX_Fentix_232|Do you wish to switch the ZELTRA linear off?"});
    EXPECT_FALSE(prompts_.lastDefaultYes) << "No is the default button";
    prompts_.yesNoAnswers = {true};
    Key(KeyAction::Off)->trigger();
    // One more poll after the key makes sure its frame has reached the simulator.
    WaitForPolls(1);
    EXPECT_EQ(KeyCodesReceived(), std::vector<std::uint8_t>{10});
}

TEST_F(KeyCommandsTest, OnStopsPollingPulsesTheLineAndPollsAgain) {
    ConnectWatched();
    Key(KeyAction::On)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link_->Pulses().size() == 1; }, 5000));
    const RecordingTransport::Pulse pulse = link_->Pulses()[0];
    // The pulse lasts at least one second, and no write of any kind falls strictly inside it.
    EXPECT_GE(pulse.end - pulse.start, 1000ms);
    WaitForPolls(2);
    for (const RecordingTransport::Write& write : link_->Writes()) {
        EXPECT_FALSE(write.time > pulse.start && write.time < pulse.end)
            << "a poll during the pulse";
    }
    EXPECT_TRUE(form_->Connection().PollerRunning());
    EXPECT_TRUE(KeyCodesReceived().empty()) << "ON sends no key code";
}

TEST_F(KeyCommandsTest, TwoQuickOnPressesLeaveExactlyOnePoller) {
    ConnectWatched();
    Key(KeyAction::On)->trigger();
    Key(KeyAction::On)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link_->Pulses().size() == 2; }, 6000));
    // After the second pulse a poll is a six-byte write with 0x80 at index 4; all of them must
    // come from one thread.
    const auto lastPulseEnd = link_->Pulses()[1].end;
    WaitForPolls(8);
    std::set<std::thread::id> pollers;
    std::size_t polls = 0;
    for (const RecordingTransport::Write& write : link_->Writes()) {
        if (write.time > lastPulseEnd && write.bytes.size() == 6 && write.bytes[4] == 0x80) {
            pollers.insert(write.thread);
            ++polls;
        }
    }
    EXPECT_EQ(pollers.size(), 1u);
    EXPECT_GE(polls, 8u);
}

// N held down: the first press and 24 repeats of the system's auto-repeat, to the main window
// and to the full keypad (where N is ON's accelerator).
void HoldN(QWidget& window) {
    // i > 0 marks every press after the first as auto-repeat: 25 presses in all, then one release.
    for (int i = 0; i < 25; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, "n", i > 0);
        QApplication::sendEvent(&window, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_N, Qt::NoModifier, "n");
    QApplication::sendEvent(&window, &release);
}

TEST_F(KeyCommandsTest, HeldNPulsesOnceAndPressesDuringAPulseQueueOneMore) {
    ConnectWatched();
    // The same hold goes to both windows in turn; each must give exactly one pulse, and polls
    // resume before the next window is tried.
    for (QWidget* window : std::initializer_list<QWidget*>{form_.get(), &form_->KeyForm()}) {
        SCOPED_TRACE(window->objectName().toStdString());
        const std::size_t before = link_->Pulses().size();
        HoldN(*window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return link_->Pulses().size() == before + 1; }, 5000));
        QTest::qWait(1500);  // a second pulse would have begun by now
        EXPECT_EQ(link_->Pulses().size(), before + 1);
        WaitForPolls(1);
    }

    // Five quick presses: the first pulses, one more waits behind it, the rest are dropped.
    const std::size_t before = link_->Pulses().size();
    for (int i = 0; i < 5; ++i) {
        Key(KeyAction::On)->trigger();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return link_->Pulses().size() == before + 2; }, 6000));
    WaitForPolls(2);
    EXPECT_EQ(link_->Pulses().size(), before + 2);
}

TEST_F(KeyCommandsTest, OtherKeysKeepRepeatingWhileHeld) {
    ConnectWatched();
    for (int i = 0; i < 3; ++i) {
        // Three presses of I, two of them auto-repeats, must each send a code, unlike ON.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_I, Qt::NoModifier, "i", i > 0);
        QApplication::sendEvent(form_.get(), &press);
    }
    WaitForPolls(1);
    EXPECT_EQ(KeyCodesReceived().size(), 3u);
}

TEST_F(KeyCommandsTest, AFrozenPictureStaysFrozenBehindOn) {
    ConnectWatched();
    // Freeze comes first: the poller started after the pulse must stay paused until freeze is
    // triggered again.
    form_->Actions().actFreeze->trigger();
    Key(KeyAction::On)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link_->Pulses().size() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().PollerRunning(); }, 2000));
    // Half a second may add at most one poll to the count taken here.
    const std::size_t polls = sim_->pollCount();
    QTest::qWait(500);
    EXPECT_LE(sim_->pollCount(), polls + 1) << "the new poller must stay paused";
    form_->Actions().actFreeze->trigger();
    WaitForPolls(2);
}

TEST_F(KeyCommandsTest, DisconnectDuringAPulseStartsNoPoller) {
    ConnectWatched();
    Key(KeyAction::On)->trigger();
    // The link is closed while the pulse runs: when the pulse would end, no poller may start,
    // checked over 1.5 s.
    form_->Actions().actClose->trigger();
    link_ = nullptr;  // closed with the link
    EXPECT_FALSE(form_->Connection().PollerRunning());
    EXPECT_FALSE(form_->Connection().Online());
    const std::size_t polls = sim_->pollCount();
    QTest::qWait(1500);
    EXPECT_EQ(sim_->pollCount(), polls);
    EXPECT_FALSE(form_->Connection().PollerRunning());
}

TEST_F(KeyCommandsTest, OfflineEveryKeyActionSendsNothing) {
    CreateForm();
    // Offline every key is disabled; triggering it anyway must raise no question and send no
    // frame.
    for (KeyAction key : kAllKeyActions) {
        EXPECT_FALSE(Key(key)->isEnabled());
        Key(key)->trigger();
    }
    EXPECT_TRUE(prompts_.asked.isEmpty());
    EXPECT_TRUE(sim_->frames().empty());
}

}  // namespace
}  // namespace rcterm::test
