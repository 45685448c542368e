#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <chrono>
#include <optional>
#include <vector>

#include "app/connection_control.h"
#include "app/expected_picture.h"
#include "app/link_watch.h"
#include "app/main_actions.h"
#include "app/status_panels.h"
#include "app/terminal_fixture.h"
#include "display/display_colors.h"

namespace rcterm::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The status bar's last panel, where rcterm-serial tells the link's health.
constexpr int kHealthPanel = 7;

// rcterm-serial on the simulator, with each report of the link's watch recorded as it comes.
class LinkHealthPanel : public TerminalFixture {
  protected:
    struct Seen {
        LinkHealthReport report;
        Clock::time_point at;
        ConnectionControl::PollCounts polls;
    };

    void Record() {
        ConnectionControl* connection = &form_->Connection();
        QObject::connect(&connection->Watch(), &LinkWatch::healthChanged, &receiver_,
                         [this, connection](const LinkHealthReport& report) {
                             seen_.push_back({report, Clock::now(), connection->Counts()});
                         });
    }

    QString Text() const { return form_->StatusText(kHealthPanel); }
    QString Hint() const {
        return form_->findChild<StatusPanels*>("StatusPanels")->Panel(kHealthPanel)->toolTip();
    }
    // A copy: the list grows while the test waits, which moves its entries.
    std::optional<Seen> FirstSeen(LinkHealthState health) const {
        for (const Seen& seen : seen_) {
            if (seen.report.health == health) {
                return seen;
            }
        }
        return std::nullopt;
    }
    std::optional<Seen> FirstSeen(ReconnectPhase phase) const {
        for (const Seen& seen : seen_) {
            if (seen.report.reconnect == phase) {
                return seen;
            }
        }
        return std::nullopt;
    }

    QObject receiver_;
    std::vector<Seen> seen_;
};

// The Parts' look of a silent amplifier stays (blank display, ON-LINE, keys enabled); the last
// panel adds NO REPLY from the second silent poll on, and empties with the next good reply.
TEST_F(LinkHealthPanel, SilenceShowsNoReplyFromTheSecondSilentPoll) {
    ConnectToSimulator();
    WaitForPolls(1);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(Hint(), "");
    Record();
    const std::size_t lostBefore = form_->Connection().Counts().lost;
    sim_->setReplyFault({sim::ReplyFault::Silence});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text() == "NO REPLY"; }, 10000));
    ASSERT_EQ(seen_.size(), 1U);
    EXPECT_EQ(seen_[0].polls.lost - lostBefore, 2U);
    EXPECT_TRUE(seen_[0].report.online);
    EXPECT_TRUE(Hint().contains("switched on")) << Hint().toStdString();
    EXPECT_TRUE(Hint().contains("baud rate")) << Hint().toStdString();

    form_->FormPaint();
    EXPECT_EQ(form_->StatusText(0), "ON-LINE");
    EXPECT_TRUE(form_->Actions().Key(KeyAction::Input)->isEnabled());
    EXPECT_EQ(form_->Picture().pixelColor(0, 0), QColor(255, 255, 241));
    EXPECT_TRUE(prompts_.asked.isEmpty());

    sim_->setReplyFault({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text().isEmpty(); }, 5000));
    EXPECT_EQ(Hint(), "");
    EXPECT_TRUE(SamePixels(form_->Picture(), ExpectedPicture(sim_->screen(), OnlineColor)));
    ASSERT_EQ(seen_.size(), 2U);
    EXPECT_EQ(seen_[1].report.health, LinkHealthState::Good);
    EXPECT_TRUE(seen_[1].report.online);

    form_->Actions().actClose->trigger();
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(seen_.back().report.online);
}

// A damaged reply or two show nothing; a run of them shows their share while the display keeps
// the last good picture.
TEST_F(LinkHealthPanel, DamageShowsItsShareButNeverOneDamagedReply) {
    ConnectToSimulator();
    WaitForPolls(1);
    Record();
    const QImage good = form_->Picture().copy();
    const std::size_t discarded = form_->Connection().Counts().discarded;
    sim_->setReplyFault({sim::ReplyFault::WrongSum});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form_->Connection().Counts().discarded > discarded; }, 5000));
    sim_->setReplyFault({});
    WaitForPolls(20);
    EXPECT_LE(form_->Connection().Counts().discarded - discarded, 2U);
    EXPECT_TRUE(seen_.empty()) << "a damaged reply showed";
    EXPECT_EQ(Text(), "");

    sim_->setAlarm(true);  // a changed screen that the damaged replies must not show
    sim_->setReplyFault({sim::ReplyFault::WrongSum});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text().startsWith("DAMAGED "); }, 10000));
    const std::optional<Seen> damaged = FirstSeen(LinkHealthState::Damaged);
    ASSERT_TRUE(damaged.has_value());
    const std::size_t replies = damaged->polls.good + damaged->polls.discarded;
    EXPECT_EQ(damaged->polls.discarded, 6U) << "not from the sixth damaged reply of the window";
    EXPECT_EQ(damaged->report.damagedPercent, (600 + replies / 2) / replies);
    EXPECT_TRUE(Hint().contains("failed their checks")) << Hint().toStdString();
    EXPECT_TRUE(SamePixels(form_->Picture(), good));
    form_->FormPaint();
    EXPECT_EQ(form_->StatusText(0), "ON-LINE");
}

// The option is a check item of the File menu, off at first start, and kept in the settings.
TEST_F(LinkHealthPanel, ReconnectOptionIsAFileMenuItemKeptInTheSettings) {
    CreateForm();
    QAction* reconnect = form_->Actions().actReconnect;
    QMenu* file = form_->menuBar()->actions().at(0)->menu();
    const QList<QAction*> items = file->actions();
    ASSERT_GE(items.indexOf(reconnect), 1);
    EXPECT_EQ(items[items.indexOf(reconnect) - 1], form_->Actions().actConfigureConnection);
    EXPECT_EQ(reconnect->text(), "Reconnect &automatically");
    EXPECT_TRUE(reconnect->isCheckable());
    EXPECT_FALSE(reconnect->isChecked());
    EXPECT_FALSE(form_->Connection().Watch().Reconnect());
    const QLabel* panel = form_->findChild<StatusPanels*>("StatusPanels")->Panel(kHealthPanel);
    for (const char* text : {"NO REPLY", "DAMAGED 100%", "RECONNECTING"}) {
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(text))
            << text;
    }

    reconnect->trigger();
    EXPECT_TRUE(form_->Connection().Watch().Reconnect());
    form_->close();
    EXPECT_EQ(QSettings(SettingsFile(), QSettings::IniFormat).value("ReconnectAutomatically"), "1");

    form_.reset();
    CreateForm();
    EXPECT_TRUE(form_->Actions().actReconnect->isChecked());
    EXPECT_TRUE(form_->Connection().Watch().Reconnect());
    form_->Actions().actReconnect->trigger();
    form_->close();
    EXPECT_EQ(QSettings(SettingsFile(), QSettings::IniFormat).value("ReconnectAutomatically"), "0");
}

// Trying again cannot choose a port: with the option on, a missing one is still asked for.
TEST_F(LinkHealthPanel, WithoutAPortTheReconnectStillAsksForOne) {
    CreateForm();
    form_->Actions().actReconnect->trigger();
    form_->Settings().comNumber = 0;
    CloseComDialogWhenItOpens();
    form_->RequestConnectNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return comDialogSeen_; }, 5000));
    ASSERT_EQ(prompts_.asked.size(), 1);
    EXPECT_TRUE(prompts_.asked[0].contains("CAN'T OPEN SERIAL LINK..."));
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(form_->Actions().actClose->isEnabled());
}

// After ten seconds of NO REPLY the link is given up without a box, and connected again five
// seconds later, until the amplifier answers.
TEST_F(LinkHealthPanel, ReconnectGivesASilentLinkUpAndComesBack) {
    CreateForm();
    form_->Actions().actReconnect->trigger();
    ConnectToSimulator();
    WaitForPolls(1);
    Record();
    sim_->setReplyFault({sim::ReplyFault::Silence});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->Connection().Online(); }, 20000));
    const std::optional<Seen> silent = FirstSeen(LinkHealthState::NoReply);
    const std::optional<Seen> lost = FirstSeen(ReconnectPhase::Waiting);
    ASSERT_TRUE(silent.has_value());
    ASSERT_TRUE(lost.has_value());
    EXPECT_GE(lost->at - silent->at, 10s - 50ms);
    EXPECT_EQ(lost->report.reason, "NO REPLY for 10 s");
    EXPECT_FALSE(lost->report.online);
    EXPECT_EQ(Text(), "RECONNECTING");
    EXPECT_TRUE(Hint().contains("NO REPLY for 10 s")) << Hint().toStdString();
    EXPECT_TRUE(form_->Actions().actClose->isEnabled()) << "nothing could stop the reconnect";
    EXPECT_TRUE(prompts_.asked.isEmpty());
    form_->FormPaint();
    EXPECT_EQ(form_->StatusText(0), "OFF-LINE");

    sim_->setReplyFault({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().Online(); }, 10000));
    const std::optional<Seen> again = FirstSeen(ReconnectPhase::Connecting);
    ASSERT_TRUE(again.has_value());
    EXPECT_GE(again->at - lost->at, 5s - 10ms);
    EXPECT_EQ(again->report.attempts, 1);
    WaitForPolls(1);
    EXPECT_EQ(Text(), "");
    LinkHealthReport onlineAndWell;
    onlineAndWell.online = true;
    EXPECT_EQ(seen_.back().report, onlineAndWell);
    EXPECT_TRUE(SamePixels(form_->Picture(), ExpectedPicture(sim_->screen(), OnlineColor)));
    EXPECT_TRUE(prompts_.asked.isEmpty());
}

}  // namespace
}  // namespace rcterm::test
