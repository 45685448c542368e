#include <QAction>
#include <QTest>
#include <chrono>
#include <set>

#include "app/connection_control.h"
#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "support/recording_transport.h"

namespace rcterm::test {
namespace {

using namespace std::chrono_literals;

// The main window against the simulator, with the link watched from our side as well.
class KeyCommandsTest : public TerminalFixture {
  protected:
    void ConnectWatched() {
        CreateForm();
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
    prompts_.yesNoAnswers = {false};
    Key(KeyAction::Off)->trigger();
    EXPECT_EQ(prompts_.asked,
              QStringList{"ask|Term_QX_Fentix_232|Do you wish to switch the ZELTRA linear off?"});
    EXPECT_FALSE(prompts_.lastDefaultYes) << "No is the default button";
    prompts_.yesNoAnswers = {true};
    Key(KeyAction::Off)->trigger();
    WaitForPolls(1);
    EXPECT_EQ(KeyCodesReceived(), std::vector<std::uint8_t>{10});
}

TEST_F(KeyCommandsTest, OnStopsPollingPulsesTheLineAndPollsAgain) {
    ConnectWatched();
    Key(KeyAction::On)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link_->Pulses().size() == 1; }, 5000));
    const RecordingTransport::Pulse pulse = link_->Pulses()[0];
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

TEST_F(KeyCommandsTest, AFrozenPictureStaysFrozenBehindOn) {
    ConnectWatched();
    form_->Actions().actFreeze->trigger();
    Key(KeyAction::On)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link_->Pulses().size() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().PollerRunning(); }, 2000));
    const std::size_t polls = sim_->pollCount();
    QTest::qWait(500);
    EXPECT_LE(sim_->pollCount(), polls + 1) << "the new poller must stay paused";
    form_->Actions().actFreeze->trigger();
    WaitForPolls(2);
}

TEST_F(KeyCommandsTest, DisconnectDuringAPulseStartsNoPoller) {
    ConnectWatched();
    Key(KeyAction::On)->trigger();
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
    for (KeyAction key : kAllKeyActions) {
        EXPECT_FALSE(Key(key)->isEnabled());
        Key(key)->trigger();
    }
    EXPECT_TRUE(prompts_.asked.isEmpty());
    EXPECT_TRUE(sim_->frames().empty());
}

}  // namespace
}  // namespace rcterm::test
