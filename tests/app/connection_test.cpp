/*
 * Drives the serial terminal window against the amplifier simulator to test how it connects,
 * polls, freezes and disconnects. Each test builds the form through the fixture and triggers
 * actions or the wait form's controls. It then checks the simulator's received frames and poll
 * count, the status panels, which actions are enabled, the prompts asked and the drawn picture.
 * Reply faults set on the simulator make replies silent, wrong, cut short or slow, so that
 * closing, ON and freezing can be timed against a poll still under way. Pictures are compared with
 * the one the simulator's screen should give in the online colour.
 */
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>

#include "app/connection_control.h"
#include "app/expected_picture.h"
#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "dialogs/dlg_com_port.h"
#include "dialogs/wait_form.h"
#include "display/display_colors.h"
#include "keys/key_codes.h"

namespace rcterm::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Panels 0 to 6 hold state, key, width, height, port, baud rate and framing, as the first test
// checks.
QString Panel(TForm1& form, int index) {
    return form.StatusText(index);
}

// A reply cut after STATUS: the payload read alone then waits 1000 + 360 x 100 ms.
constexpr sim::ReplyFaultConfig kStalledReply{sim::ReplyFault::CutShort, 9};
// Far below that, and generous for a loaded machine.
constexpr auto kPromptly = 1s;

class Connection : public TerminalFixture {
  protected:
    // Waits until the simulator has answered one more poll, then a little longer, so that the
    // poller is well inside that poll's reads.
    void WaitForPollUnderWay() {
        const std::size_t polls = sim_->pollCount();
        // The extra 300 ms lands inside the reads only while the reply is held back, as with the
        // stalled and silent faults the callers set.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim_->pollCount() > polls; }, 5000));
        QTest::qWait(300);
    }
};

TEST_F(Connection, GoesOnlineAtOnceAndMirrorsTheAmplifier) {
    ConnectToSimulator();
    ASSERT_TRUE(sim_->waitForFrames(1, 2s));
    const auto frames = sim_->frames();
    // The frame sent on connect differs from every poll after it only in its last two bytes.
    EXPECT_EQ(frames[0].bytes, (std::vector<std::uint8_t>{0x55, 0x55, 0x55, 0x01, 0x65, 0x65}));
    WaitForPolls(2);
    const auto after = sim_->frames();
    // Frames from index 1 on are all polls, the same six bytes each time.
    for (std::size_t i = 1; i < after.size(); ++i) {
        EXPECT_EQ(after[i].bytes, (std::vector<std::uint8_t>{0x55, 0x55, 0x55, 0x01, 0x80, 0x80}));
    }
    // Going online at once leaves the wait form hidden and its bar at zero.
    EXPECT_EQ(form_->WaitForm().pbWait->value(), 0);
    EXPECT_FALSE(form_->WaitForm().isVisible());
    EXPECT_TRUE(SamePixels(form_->Picture(), ExpectedPicture(sim_->screen(), OnlineColor)));

    form_->FormPaint();
    EXPECT_EQ(Panel(*form_, 0), "ON-LINE");
    EXPECT_EQ(Panel(*form_, 1), "F3");
    const QRect rect = form_->DisplayRect();
    // Width and height show the display rect's size plus one, padded to four places: a width of
    // 243 reads "W:  244".
    EXPECT_EQ(Panel(*form_, 2), QString::asprintf("W: %4d", rect.width() + 1));
    EXPECT_EQ(Panel(*form_, 3), QString::asprintf("H: %4d", rect.height() + 1));
    EXPECT_EQ(Panel(*form_, 4), QString("Port: COM%1").arg(kSimComNumber));
    EXPECT_EQ(Panel(*form_, 5), "Baud Rate: 115200");
    EXPECT_EQ(Panel(*form_, 6), "8, 1, N");

    MainActions& a = form_->Actions();
    // Once online, opening and configuring are off and closing and freezing are on.
    EXPECT_FALSE(a.actOpen->isEnabled());
    EXPECT_FALSE(a.actConfigureConnection->isEnabled());
    EXPECT_TRUE(a.actClose->isEnabled());
    EXPECT_TRUE(a.actFreeze->isEnabled());
    // The simulator's standby status allows a firmware update.
    EXPECT_TRUE(a.actLoadUpdate->isEnabled());
}

TEST_F(Connection, NoPortConfiguredFailsAtOnceThenOpensThePortDialog) {
    CreateForm();
    // Port number 0 means none chosen: the connect fails before any attempt, with no progress and
    // no frame sent.
    form_->Settings().comNumber = 0;
    CloseComDialogWhenItOpens();
    form_->RequestConnectNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return comDialogSeen_; }, 5000));
    // Prompts are recorded as kind, title and text joined by bars; the text's second line gives
    // the cause.
    EXPECT_EQ(prompts_.asked, QStringList{"error|Term_QX_Fentix_232|CAN'T OPEN SERIAL LINK...  "
                                          "#[1071]\nno COM port chosen"});
    EXPECT_FALSE(form_->Connection().Online());
    EXPECT_TRUE(form_->Actions().actOpen->isEnabled());
    EXPECT_EQ(form_->WaitForm().pbWait->value(), 0);
    EXPECT_TRUE(sim_->frames().empty());
}

TEST_F(Connection, AbortWhileThePortNeverAppears) {
    CreateForm();
    form_->Settings().comNumber = 77;  // /dev/ttyS76: not there
    CloseComDialogWhenItOpens();
    form_->RequestConnectNow();
    QProgressBar* bar = form_->WaitForm().pbWait;
    // Waits until the retries are under way; the bar is then expected to read a multiple of three.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() >= 9; }, 5000));
    EXPECT_EQ(bar->value() % 3, 0);
    // The wait form's Abort button ends the attempts and reports the last cause.
    QTest::mouseClick(form_->WaitForm().btnAbort, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts_.asked.isEmpty(); }, 5000));
    // The second line tells an absent device from a refused one.
    EXPECT_EQ(prompts_.asked, QStringList{"error|Term_QX_Fentix_232|PROCESS ABORTED...  #[1071]\n"
                                          "/dev/ttyS76: No such file or directory"});
    // The open action comes back once the attempt has wound down, which need not be at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form_->Actions().actOpen->isEnabled(); }, 2000));
}

// The adapter of COM 9 is unplugged: its entry leads nowhere, so the attempts run on.
void StartConnectingToAnUnpluggedAdapter(TForm1& form, const QString& configDir) {
    // The port entry is a symlink under the config folder's Dravik/ports whose target never
    // exists, so each attempt fails with that target's path.
    const std::filesystem::path ports = configDir.toStdString() + "/Dravik/ports";
    std::filesystem::create_directories(ports);
    std::filesystem::create_symlink(configDir.toStdString() + "/by-id/usb-gone-if00-port0",
                                    ports / "com9");
    form.Settings().comNumber = 9;
    form.RequestConnectNow();
    QProgressBar* bar = form.WaitForm().pbWait;
    // Six on the bar means the attempts are running before the caller acts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() >= 6; }, 5000));
}

TEST_F(Connection, MinimisingWhileConnectingGoesOnAndOnlyAnAbortStopsIt) {
    CreateForm();
    CloseComDialogWhenItOpens();
    StartConnectingToAnUnpluggedAdapter(*form_, configDir_.path());
    // What a window manager does to the tool window of a minimised main window.
    form_->showMinimized();
    form_->WaitForm().hide();
    QProgressBar* bar = form_->WaitForm().pbWait;
    const int progress = bar->value();
    // Six more on the bar shows the attempts went on while minimised, with no prompt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() >= progress + 6; }, 5000))
        << "the attempts stopped";
    EXPECT_TRUE(prompts_.asked.isEmpty());
    EXPECT_TRUE(form_->Connection().Connecting());

    form_->showNormal();
    form_->WaitForm().show();
    // Closing the wait form acts as an abort, and the message names the missing symlink target.
    form_->WaitForm().close();  // its close box
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts_.asked.isEmpty(); }, 5000));
    EXPECT_EQ(prompts_.asked, QStringList{"error|Term_QX_Fentix_232|PROCESS ABORTED...  #[1071]\n" +
                                          configDir_.path() +
                                          "/by-id/usb-gone-if00-port0: No such file or "
                                          "directory"});
}

TEST_F(Connection, ClosingWhileConnectingEndsSilentlyAndSaves) {
    CreateForm();
    CloseComDialogWhenItOpens();
    StartConnectingToAnUnpluggedAdapter(*form_, configDir_.path());
    // Exit must not wait out the retries: it returns within two seconds and leaves nothing
    // connecting.
    const auto start = Clock::now();
    form_->Actions().actExit->trigger();
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(form_->Connection().Connecting());
    // Anything queued behind the close had its chance to run.
    QTest::qWait(300);
    // Closing ends the attempts with no error prompt and no port dialog.
    EXPECT_TRUE(prompts_.asked.isEmpty());
    EXPECT_FALSE(comDialogSeen_);
    EXPECT_FALSE(form_->WaitForm().isVisible());
    // The chosen port number is still written to the settings file.
    QSettings saved(SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(saved.value("COM_ID").toString(), "9");
}

TEST_F(Connection, SilenceBlanksDamageKeepsAndAGoodReplyRedraws) {
    ConnectToSimulator();
    WaitForPolls(1);
    const QImage good = form_->Picture().copy();

    // Replies with a wrong checksum are dropped, so the alarm's changed screen must not reach the
    // picture.
    sim_->setReplyFault({sim::ReplyFault::WrongSum});
    sim_->setAlarm(true);  // a changed screen that a discarded reply must not show
    WaitForPolls(2);
    EXPECT_TRUE(SamePixels(form_->Picture(), good));

    // Silence instead clears the picture to one colour while the link still reads ON-LINE.
    sim_->setReplyFault({sim::ReplyFault::Silence});
    QImage blank(244, 68, QImage::Format_RGB888);
    blank.fill(QColor(255, 255, 241));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SamePixels(form_->Picture(), blank); }, 5000));
    form_->FormPaint();
    EXPECT_EQ(Panel(*form_, 0), "ON-LINE");
    // With no valid reply the update action is off.
    EXPECT_FALSE(form_->Actions().actLoadUpdate->isEnabled());

    // An empty fault config restores good replies, and one poll redraws the current screen.
    sim_->setReplyFault({});
    WaitForPolls(1);
    EXPECT_TRUE(SamePixels(form_->Picture(), ExpectedPicture(sim_->screen(), OnlineColor)));
}

TEST_F(Connection, DisconnectDuringAPollThenReconnect) {
    ConnectToSimulator();
    // With silent replies, waiting for one more poll puts the close during a read.
    sim_->setReplyFault({sim::ReplyFault::Silence});
    const std::size_t polls = sim_->pollCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim_->pollCount() > polls; }, 5000));
    const auto start = Clock::now();
    // Closing must return without waiting out the silent reply.
    form_->Actions().actClose->trigger();
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_FALSE(form_->Connection().Online());
    EXPECT_FALSE(form_->Connection().PollerRunning());
    const std::size_t pollsAtClose = sim_->pollCount();

    MainActions& a = form_->Actions();
    EXPECT_TRUE(a.actOpen->isEnabled());
    EXPECT_TRUE(a.actConfigureConnection->isEnabled());
    EXPECT_FALSE(a.actClose->isEnabled());
    EXPECT_FALSE(a.actFreeze->isEnabled());
    EXPECT_FALSE(a.actLoadUpdate->isEnabled());
    // The offline picture shows this colour at its corner.
    EXPECT_EQ(form_->Picture().pixelColor(0, 0), QColor(187, 205, 180));
    form_->FormPaint();
    EXPECT_EQ(Panel(*form_, 0), "OFF-LINE");
    // No poll arrives after the close.
    QTest::qWait(300);
    EXPECT_EQ(sim_->pollCount(), pollsAtClose);

    sim_->setReplyFault({});
    // Reconnecting through the open action shows the port is usable again.
    form_->Actions().actOpen->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().Online(); }, 5000));
    WaitForPolls(1);
    EXPECT_TRUE(SamePixels(form_->Picture(), ExpectedPicture(sim_->screen(), OnlineColor)));
}

TEST_F(Connection, FreezeHoldsThePictureAndOffersTheStillImage) {
    ConnectToSimulator();
    WaitForPolls(1);
    // Freeze changes the state panel and enables saving the still picture.
    form_->Actions().actFreeze->trigger();
    EXPECT_EQ(Panel(*form_, 0), "STILL IMAGE");
    EXPECT_TRUE(form_->Actions().actSave->isEnabled());
    const std::size_t polls = sim_->pollCount();
    QTest::qWait(400);
    EXPECT_LE(sim_->pollCount(), polls + 1) << "a poll already under way may finish";
    // Unfreezing resumes polling and disables saving.
    form_->Actions().actFreeze->trigger();
    EXPECT_EQ(Panel(*form_, 0), "ON-LINE");
    EXPECT_FALSE(form_->Actions().actSave->isEnabled());
    WaitForPolls(1);
}

TEST_F(Connection, DisconnectAndClosingNeverWaitOnAStalledReply) {
    ConnectToSimulator();
    sim_->setReplyFault(kStalledReply);
    // Close lands during the stalled payload read, which would otherwise last 37 s (1000 + 360 x
    // 100 ms).
    WaitForPollUnderWay();
    auto start = Clock::now();
    form_->Actions().actClose->trigger();
    // One second is far below that stall.
    EXPECT_LT(Clock::now() - start, kPromptly);
    EXPECT_FALSE(form_->Connection().PollerRunning());
    form_->FormPaint();
    EXPECT_EQ(Panel(*form_, 0), "OFF-LINE");

    // The port closed cleanly: it opens again, and closing the window is just as quick.
    sim_->setReplyFault({});
    form_->Actions().actOpen->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().Online(); }, 5000));
    WaitForPolls(1);
    // The same stall is set up again to time closing the window itself.
    sim_->setReplyFault(kStalledReply);
    WaitForPollUnderWay();
    start = Clock::now();
    form_->close();
    EXPECT_LT(Clock::now() - start, kPromptly);
    EXPECT_FALSE(form_->Connection().PollerRunning());
}

// ON hands the link to its pulse: the poll it cuts short must not blank the picture, and the
// poller after the pulse polls as before.
TEST_F(Connection, OnDuringASilentPollKeepsThePictureAndPollsAgain) {
    ConnectToSimulator();
    WaitForPolls(1);
    const QImage shown = form_->Picture().copy();
    // A silent reply keeps the poll waiting when ON is pressed.
    sim_->setReplyFault({sim::ReplyFault::Silence});
    WaitForPollUnderWay();
    const auto start = Clock::now();
    // ON must cut the poll short rather than wait for its timeout, and the cut poll must leave the
    // picture as shown.
    form_->Actions().Key(KeyAction::On)->trigger();
    EXPECT_LT(Clock::now() - start, kPromptly);
    EXPECT_TRUE(SamePixels(form_->Picture(), shown)) << "the cut poll blanked the display";

    sim_->setReplyFault({});
    // The alarm changes the screen, so the next picture proves polling resumed after the pulse.
    sim_->setAlarm(true);
    // The poller stops for ON's pulse and starts again after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().PollerRunning(); }, 5000));
    WaitForPolls(1);
    EXPECT_TRUE(SamePixels(form_->Picture(), ExpectedPicture(sim_->screen(), OnlineColor)));
}

TEST_F(Connection, FreezeKeepsThePictureAgainstThePollUnderWay) {
    ConnectToSimulator();
    WaitForPolls(1);
    const QImage frozen = form_->Picture().copy();
    // The next reply shows a changed screen and takes about a second, in pieces.
    sim_->setAlarm(true);
    // These piece settings stretch the reply so that the freeze arrives while it is still coming
    // in.
    sim_->setReplyFault({sim::ReplyFault::Pieces, 10, 50, 150});
    const std::size_t polls = sim_->pollCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim_->pollCount() > polls; }, 5000));
    // Counts().good rises once the slow reply has arrived and been accepted.
    const std::size_t good = form_->Connection().Counts().good;
    form_->Actions().actFreeze->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().Counts().good > good; }, 5000));
    QTest::qWait(300);  // its callbacks, queued right behind the reply, have run
    // Though good, the reply finished after the freeze and must not redraw.
    EXPECT_TRUE(SamePixels(form_->Picture(), frozen));

    sim_->setReplyFault({});
    // After unfreezing, the next poll shows the alarm screen.
    form_->Actions().actFreeze->trigger();
    WaitForPolls(1);
    EXPECT_TRUE(SamePixels(form_->Picture(), ExpectedPicture(sim_->screen(), OnlineColor)));
}

// After ON's pulse (and likewise after an update) a new poller starts; while frozen it must
// not poll even once before the user unfreezes.
TEST_F(Connection, APollerStartedWhileFrozenWaitsForTheUnfreeze) {
    ConnectToSimulator();
    WaitForPolls(1);
    form_->Actions().actFreeze->trigger();
    QTest::qWait(200);  // a poll already under way may finish
    // Polls are counted after that settling, so any later poll would be the new poller's.
    const std::size_t polls = sim_->pollCount();
    form_->Actions().Key(KeyAction::On)->trigger();
    // ON's pulse ends with a new poller; it runs but must send nothing while frozen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().PollerRunning(); }, 5000));
    QTest::qWait(400);
    EXPECT_EQ(sim_->pollCount(), polls);
    form_->FormPaint();
    // The state panel still says frozen after the new poller started.
    EXPECT_EQ(Panel(*form_, 0), "STILL IMAGE");

    // Unfreezing lets it poll.
    form_->Actions().actFreeze->trigger();
    WaitForPolls(1);
}

TEST_F(Connection, ClosingWhileOnlineStopsThePollerFirst) {
    ConnectToSimulator();
    WaitForPolls(1);
    // Closing the window stops the poller and goes offline before close returns.
    form_->close();
    EXPECT_FALSE(form_->Connection().PollerRunning());
    EXPECT_FALSE(form_->Connection().Online());
    const std::size_t polls = sim_->pollCount();
    // No poll follows the close.
    QTest::qWait(300);
    EXPECT_EQ(sim_->pollCount(), polls);
}

}  // namespace
}  // namespace rcterm::test
