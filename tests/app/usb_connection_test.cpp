/*
 * Runs the USB program's main window against the simulator, which is published as a device in a
 * temporary folder and reached through a simulated D2XX backend wrapped by a watcher that records
 * each device call with its time. The tests compare those call texts and their timing, and the
 * frames the simulator received, against connecting, the ON pulse, disconnecting while going
 * online, a pulled cable with and without automatic reconnect, and firmware updates. UsbUpdate
 * connects first, records every update status text with its time, and clears frames and calls, so
 * each update test sees only its own traffic. PlugIn doubles as plugging the device back in after
 * sim_.reset() has pulled it.
 */
#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/connection_control.h"
#include "app/expected_picture.h"
#include "app/firmware_update.h"
#include "app/link_watch.h"
#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "dialogs/dlg_preferences.h"
#include "firmware/firmware_flasher.h"
#include "firmware/package_builder.h"
#include "firmware/package_files.h"
#include "keys/key_codes.h"
#include "platform/d2xx_sim_backend.h"
#include "program/program_description.h"
#include "support/watched_d2xx.h"

namespace rcterm::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// The tests expect this as the first frame after a connect and again after a cancelled update
// dialog.
const Bytes kOnlineFrame = {0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x65, 0x65};
// Every frame after the first in a plain connection is expected to be this one.
const Bytes kPollFrame = {0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x80, 0x80};
// The last non-poll frame of a finished update.
const Bytes kRestartFrame = {0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x67, 0x67};
// Error prompts are recorded as "error|" + this caption + "|" + message.
const QString kCaption = "Term_QX_FENTIX_USB";
// Well below the waits and time-outs the program must not sit out, and generous for a loaded
// machine.
constexpr auto kPromptly = 1s;

// rcterm-usb's main window on the simulator as FTDI device AMP00001 of a folder of its own,
// through the simulated D2XX backend; the calls that change the device are watched.
class UsbConnection : public TerminalFixture {
  protected:
    // The base SetUp has already started a simulator on COM 5; PlugIn replaces it with one inside
    // ftdiFolder_ before the backend is built over that folder.
    void SetUp() override {
        TerminalFixture::SetUp();
        ASSERT_TRUE(ftdiFolder_.isValid());
        PlugIn();
        backend_.emplace(ftdiFolder_.path().toStdString());
        watched_.emplace(*backend_);
    }

    // The simulator as device AMP00001 of the fixture's folder, in place of the one before.
    void PlugIn() {
        // The old simulator is destroyed before the new one starts; when sim_ is already null, as
        // after a pulled cable, this does nothing.
        sim_.reset();
        sim::SimOptions options;
        options.ftdiSimFolder = ftdiFolder_.path().toStdString();
        options.ftdiSerial = "AMP00001";
        sim_ = std::make_unique<sim::AmpSimulator>(options);
        sim_->start();
    }

    void CreateUsbForm() {
        // The window's D2XX calls go through watched_, which is why Texts and TimeOf can see them;
        // SetUp must have run first.
        form_ = std::make_unique<TForm1>(UsbProgram(), prompts_, windowThread_, &*watched_);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }

    // Connects and waits until the poller runs (going online takes over two seconds).
    void Connect() {
        if (!form_) {
            CreateUsbForm();
        }
        form_->RequestConnectNow();
        // Waits up to 10 s, since going online holds two waits of about 1100 ms each.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form_->Connection().Online() && !form_->Connection().Connecting(); },
            10000));
    }

    // Gives the time of the first call whose text matches exactly, arguments included; after Clear
    // only later calls count.
    std::optional<Clock::time_point> TimeOf(const std::string& call) const {
        for (const WatchedD2xx::Call& made : watched_->Calls()) {
            if (made.text == call) {
                return made.time;
            }
        }
        return std::nullopt;
    }

    // An empty string when no error was asked; otherwise one line per error prompt.
    QString ErrorsAsked() const { return prompts_.asked.filter("error|").join("\n"); }

    QTemporaryDir ftdiFolder_;
    std::optional<D2xxSimBackend> backend_;
    std::optional<WatchedD2xx> watched_;
};

// Whether the calls of want appear in calls in this order, others between them allowed.
bool InOrder(const std::vector<std::string>& calls, const std::vector<std::string>& want) {
    // Each search starts just after the previous match. For example, calls {A, X, B} hold want {A,
    // B} but not {B, A}, because the search for A begins after B.
    auto at = calls.begin();
    for (const std::string& call : want) {
        at = std::find(at, calls.end(), call);
        if (at == calls.end()) {
            return false;
        }
        ++at;
    }
    return true;
}

TEST_F(UsbConnection, GoesOnlineWithItsWaitsAndMirrorsTheAmplifier) {
    Connect();
    const std::vector<std::string> connect = {"FT_Open 0",
                                              "FT_SetResetPipeRetryCount 10000",
                                              "FT_ResetDevice",
                                              "FT_SetBaudRate 115200",
                                              "FT_SetDataCharacteristics 8 0 0",
                                              "FT_SetFlowControl 0",
                                              "FT_SetTimeouts 1200 1200",
                                              "FT_SetDtr",
                                              "FT_ClrRts"};
    std::vector<std::string> calls = watched_->Texts();
    ASSERT_GE(calls.size(), connect.size());
    // The three-iterator std::equal reads connect.size() calls, and the ASSERT_GE above makes sure
    // that many exist.
    EXPECT_TRUE(std::equal(connect.begin(), connect.end(), calls.begin()));

    WaitForPolls(2);
    const auto frames = sim_->frames();
    // The going-online code plus at least the two polls waited for.
    ASSERT_GE(frames.size(), 3U);
    EXPECT_EQ(frames[0].bytes, kOnlineFrame);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].bytes, kPollFrame) << "frame " << i;
    }
    // 1100 ms before the going-online code and 1100 ms after it, less what the simulator takes
    // to read a frame.
    const auto configured = TimeOf("FT_ClrRts");
    ASSERT_TRUE(configured.has_value());
    // 1090 ms leaves 10 ms of the 1100 ms wait for the simulator to read the frame.
    EXPECT_GE(frames[0].time - *configured, 1090ms);
    EXPECT_GE(frames[1].time - frames[0].time, 1090ms);
    // Each poll empties both buffers first.
    calls = watched_->Texts();
    // At least two purges, one for each poll waited for.
    EXPECT_GE(std::count(calls.begin(), calls.end(), "FT_Purge 3"), 2);

    EXPECT_TRUE(SamePixels(form_->Picture(), ExpectedPicture(sim_->screen(), OnlineColor)));
    form_->FormPaint();
    EXPECT_EQ(form_->StatusText(0), "ON-LINE");
    EXPECT_EQ(form_->StatusText(4), "USB_ID: Not enabled");
}

TEST_F(UsbConnection, OpensTheDeviceOfTheIdStringWhenAddressingIsOn) {
    CreateUsbForm();
    form_->Settings().FTDI_ID_String = "AMP00001";
    form_->Settings().FTDI_ID_StringEnable = true;
    Connect();
    // With addressing on, the device is opened by its serial string in place of "FT_Open 0" by
    // index.
    EXPECT_EQ(watched_->Texts().front(), "FT_OpenEx AMP00001");
    WaitForPolls(1);
    form_->FormPaint();
    EXPECT_EQ(form_->StatusText(4), "USB_ID: [AMP00001]");
}

TEST_F(UsbConnection, OnDropsDtrAndRaisesRtsForOneSecondThenPollsAgain) {
    Connect();
    WaitForPolls(1);
    // Clears the calls so that TimeOf and InOrder see only what ON causes.
    watched_->Clear();
    const auto start = Clock::now();
    form_->Actions().Key(KeyAction::On)->trigger();
    // The trigger has to return within kPromptly even while a poll is under way.
    EXPECT_LT(Clock::now() - start, kPromptly) << "ON waited for the poll under way";
    // FT_ClrRts is the last of the four line changes, so by then the whole pulse is recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return TimeOf("FT_ClrRts").has_value(); }, 5000));
    EXPECT_TRUE(InOrder(watched_->Texts(), {"FT_ClrDtr", "FT_SetRts", "FT_SetDtr", "FT_ClrRts"}));
    // One second of DTR low, less 10 ms of slack.
    EXPECT_GE(*TimeOf("FT_SetDtr") - *TimeOf("FT_ClrDtr"), 990ms);
    // Polling resumes after the pulse.
    WaitForPolls(2);
}

TEST_F(UsbConnection, DisconnectAndClosingWhileGoingOnlineAnswerAtOnce) {
    CreateUsbForm();
    form_->RequestConnectNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().Online(); }, 5000));
    // Online while still Connecting means the test is inside the going-online waits.
    ASSERT_TRUE(form_->Connection().Connecting()) << "went online before the test could look";
    auto start = Clock::now();
    form_->Actions().actClose->trigger();
    EXPECT_LT(Clock::now() - start, kPromptly);
    EXPECT_FALSE(form_->Connection().Online());
    EXPECT_FALSE(form_->Connection().Connecting());
    EXPECT_TRUE(TimeOf("FT_Close").has_value());
    QTest::qWait(1500);
    // 1500 ms is longer than the 1100 ms wait before the going-online code, so a frame sent anyway
    // would show here.
    EXPECT_EQ(sim_->frames().size(), 0U) << "the going-online code or a poll went out after all";
    EXPECT_FALSE(form_->Connection().PollerRunning());

    form_->RequestConnectNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Connection().Online(); }, 5000));
    start = Clock::now();
    // Closing the window in the middle of going online must also return within kPromptly.
    form_->close();
    EXPECT_LT(Clock::now() - start, kPromptly);
}

TEST_F(UsbConnection, PulledCableWhilePollingCyclesThePortAndDisconnects) {
    Connect();
    WaitForPolls(1);
    // Destroying the simulator acts as a pulled cable.
    sim_.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->Connection().Online(); }, 10000));
    EXPECT_TRUE(InOrder(watched_->Texts(), {"FT_CyclePort", "FT_Close"}));
    // Exactly one prompt, the link-failure error.
    ASSERT_EQ(prompts_.asked.size(), 1) << prompts_.asked.join("\n").toStdString();
    EXPECT_TRUE(
        prompts_.asked[0].startsWith("error|" + kCaption + "|FATAL ERROR ON USB LINK...  #["))
        << prompts_.asked[0].toStdString();
    // No settings dialog follows a link failure in this program.
    QTest::qWait(200);
    EXPECT_FALSE(form_->PreferencesDialog().isVisible());
    form_->FormPaint();
    EXPECT_EQ(form_->StatusText(0), "OFF-LINE");
    // The event log keeps the failure's message and why the connection ended.
    const std::vector<std::string> log = EventLogFileLines();
    ASSERT_EQ(log.size(), 4U);
    EXPECT_TRUE(log[1].ends_with("  Connected to the first FTDI device at 115200 baud")) << log[1];
    EXPECT_NE(log[2].find("  Link failure: FATAL ERROR ON USB LINK...  #["), std::string::npos)
        << log[2];
    EXPECT_TRUE(log[3].ends_with("  Disconnected after the link failure")) << log[3];
}

// With "Reconnect automatically" on, a pulled cable shows no box: the link's loss waits in the
// status bar, Disconnect ends the reconnect, and otherwise a connect every 5 s finds the device
// once it is plugged in again.
TEST_F(UsbConnection, ReconnectAfterAPulledCableUntilDisconnectOrTheDeviceIsBack) {
    CreateUsbForm();
    // Turns automatic reconnect on before connecting.
    form_->Actions().actReconnect->trigger();
    Connect();
    WaitForPolls(1);
    sim_.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->Connection().Online(); }, 10000));
    EXPECT_TRUE(InOrder(watched_->Texts(), {"FT_CyclePort", "FT_Close"}));
    // With reconnect on, the failure shows no prompt; its reason goes into the watch's report.
    EXPECT_TRUE(prompts_.asked.isEmpty()) << prompts_.asked.join("\n").toStdString();
    EXPECT_EQ(form_->StatusText(5), "RECONNECTING");
    const LinkHealthReport& report = form_->Connection().Watch().Report();
    EXPECT_EQ(report.reconnect, ReconnectPhase::Waiting);
    EXPECT_TRUE(QString::fromStdString(report.reason).startsWith("FATAL ERROR ON USB LINK..."))
        << report.reason;

    ASSERT_TRUE(form_->Actions().actClose->isEnabled());
    // Disconnect also ends the reconnect, so Close is disabled afterwards.
    form_->Actions().actClose->trigger();
    EXPECT_EQ(form_->StatusText(5), "");
    EXPECT_FALSE(form_->Actions().actClose->isEnabled());
    watched_->Clear();
    // 6000 ms covers one more 5 s reconnect cycle; no call may appear in it.
    QTest::qWait(6000);
    EXPECT_TRUE(watched_->Texts().empty()) << "a connect followed the Disconnect";

    // A fresh device, a normal connect, then a second pull to start reconnecting again.
    PlugIn();
    Connect();
    WaitForPolls(1);
    watched_->Clear();
    sim_.reset();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return report.reconnect == ReconnectPhase::Connecting; }, 15000));
    // The first attempt after the pull.
    EXPECT_EQ(report.attempts, 1);
    // The attempt's open call is seen while the device is gone; only after it is the device
    // plugged in, so a later attempt finds it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return TimeOf("FT_Open 0").has_value(); }, 5000));
    PlugIn();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form_->Connection().Online() && !form_->Connection().Connecting(); }, 15000));
    WaitForPolls(1);
    // A successful reconnect sets the phase back to Off and clears panel 5.
    EXPECT_EQ(report.reconnect, ReconnectPhase::Off);
    EXPECT_EQ(form_->StatusText(5), "");
    EXPECT_TRUE(prompts_.asked.isEmpty()) << prompts_.asked.join("\n").toStdString();
}

// A package with a plain header, the only kind this program accepts.
std::vector<std::uint8_t> Image(std::size_t blocks) {
    // The image length is blocks * kFirmwareBlockSize bytes.
    return TestImage(blocks * kFirmwareBlockSize);
}

class UsbUpdate : public UsbConnection {
  protected:
    void SetUp() override {
        UsbConnection::SetUp();
        Connect();
        // Each status text is kept with its time and then passed on to onStatus_, if set, so a
        // test can act at a given stage.
        form_->FwUpdate().SetStatusObserver([this](const std::string& text) {
            texts_.push_back({text, Clock::now()});
            if (onStatus_) {
                onStatus_(text);
            }
        });
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return form_->Actions().actLoadUpdate->isEnabled(); }, 5000));
        // Frames and calls from the connect are dropped, so that only the update's traffic
        // remains.
        sim_->clearFrames();
        watched_->Clear();
    }

    void StartUpdate(const std::vector<std::uint8_t>& image) {
        const QString path = configDir_.path() + "/firmware.pk4";
        WritePackageFile(path.toStdString(), BuildPackage(image));
        // The queued answer is what the update's file dialog returns.
        prompts_.fileAnswers.push_back(path);
        form_->Actions().actLoadUpdate->trigger();
        // The update must be running as soon as the trigger returns.
        ASSERT_TRUE(form_->FwUpdate().Running());
    }

    void WaitUntilEnded() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->FwUpdate().Running(); }, 60000));
    }

    // The time the text was first shown, or nullopt if it never was.
    std::optional<Clock::time_point> TimeOfText(const std::string& text) const {
        for (const auto& [shown, time] : texts_) {
            if (shown == text) {
                return time;
            }
        }
        return std::nullopt;
    }

    std::vector<std::pair<std::string, Clock::time_point>> texts_;
    std::function<void(const std::string&)> onStatus_;
};

TEST_F(UsbUpdate, FlashesWithLongerTimeoutsAndDrainsTheLink) {
    // Two blocks, matching the two frames over 4096 bytes counted below.
    const std::vector<std::uint8_t> image = Image(2);
    StartUpdate(image);
    WaitUntilEnded();
    EXPECT_EQ(sim_->firmwareImage(), image);
    ASSERT_FALSE(texts_.empty());
    EXPECT_EQ(texts_.back().first, kFlashTextSuccess);
    // The update's time-outs hold from before the task to its end, the restart pulse
    // included; the drain that replaces the identity query lasts one whole read time-out.
    EXPECT_TRUE(InOrder(watched_->Texts(), {"FT_SetTimeouts 3000 3000", "FT_ClrDtr", "FT_SetRts",
                                            "FT_SetDtr", "FT_ClrRts", "FT_SetTimeouts 1200 1200"}))
        << testing::PrintToString(watched_->Texts());
    const auto validating = TimeOfText(kFlashTextValidating);
    const auto starting = TimeOfText(kFlashTextStarting);
    ASSERT_TRUE(validating && starting);
    // 2990 ms is the 3000 ms read time-out that the drain sits out, less 10 ms of slack.
    EXPECT_GE(*starting - *validating, 2990ms);

    std::vector<Bytes> sent;
    for (const sim::ReceivedFrame& frame : sim_->frames()) {
        if (frame.bytes != kPollFrame) {
            sent.push_back(frame.bytes);
        }
    }
    ASSERT_GE(sent.size(), 2U);
    // The first non-poll frame is the same one that a cancelled dialog sends before kOnlineFrame.
    EXPECT_EQ(sent.front(), (Bytes{0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x64, 0x64}));
    EXPECT_EQ(sent.back(), kRestartFrame);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const Bytes& frame) { return frame.size() > 4096; }),
              2);
    // Polling is back once the update ends.
    EXPECT_TRUE(form_->Connection().PollerRunning());
    WaitForPolls(2);
}

// Cancelling the file dialog sends the going-online code alone, without a connect's waits.
TEST_F(UsbUpdate, CancelledFileDialogOnlySendsTheGoingOnlineCode) {
    const auto start = Clock::now();
    // No file answer is queued here, so the dialog returns no file.
    form_->Actions().actLoadUpdate->trigger();
    EXPECT_LT(Clock::now() - start, kPromptly);
    EXPECT_FALSE(form_->FwUpdate().Running());
    WaitForPolls(1);
    std::vector<Bytes> sent;
    for (const sim::ReceivedFrame& frame : sim_->frames()) {
        if (frame.bytes != kPollFrame) {
            sent.push_back(frame.bytes);
        }
    }
    // Exactly two non-poll frames: no package data and no restart.
    EXPECT_EQ(sent,
              (std::vector<Bytes>{{0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x64, 0x64}, kOnlineFrame}));
}

// The device refuses the update's time-outs: no task starts, and the connection ends with the
// message, since a device in that state cannot be polled either.
TEST_F(UsbUpdate, RefusedTimeoutsStartNoUpdateAndDisconnect) {
    // The update's timeout call is made to fail with FT_IO_ERROR.
    watched_->Fail("FT_SetTimeouts 3000", FT_IO_ERROR);
    const QString path = configDir_.path() + "/firmware.pk4";
    WritePackageFile(path.toStdString(), BuildPackage(Image(1)));
    prompts_.fileAnswers.push_back(path);
    form_->Actions().actLoadUpdate->trigger();
    EXPECT_FALSE(form_->FwUpdate().Running());
    // No status text was shown, since no update task started.
    EXPECT_TRUE(texts_.empty());
    EXPECT_EQ(ErrorsAsked(), "error|" + kCaption + "|FATAL ERROR ON USB LINK...  #[1414]");
    EXPECT_FALSE(form_->Connection().Online());
    EXPECT_TRUE(InOrder(watched_->Texts(), {"FT_SetTimeouts 3000 3000", "FT_Close"}));
    form_->FormPaint();
    EXPECT_EQ(form_->StatusText(0), "OFF-LINE");
    // Connect can be used again after the forced disconnect.
    EXPECT_TRUE(form_->Actions().actOpen->isEnabled());
}

TEST_F(UsbUpdate, PulledCableDuringTheUpdateInterruptsIt) {
    // Pulls the cable at the first "IN PROGRESS:" text; the sim_ check keeps it to one pull.
    onStatus_ = [this](const std::string& text) {
        if (text.find("IN PROGRESS:") != std::string::npos && sim_) {
            sim_.reset();
        }
    };
    // Six blocks, so the update is still sending when the cable goes.
    StartUpdate(Image(6));
    WaitUntilEnded();
    ASSERT_FALSE(texts_.empty());
    EXPECT_EQ(texts_.back().first, kFlashTextInterrupted);
    ASSERT_FALSE(prompts_.asked.filter("error|").isEmpty());
    EXPECT_TRUE(prompts_.asked.filter("error|").front().startsWith("error|" + kCaption + "|"))
        << ErrorsAsked().toStdString();
    // The poller that follows finds the link gone and ends the connection; no crash, no hang.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->Connection().Online(); }, 15000));
    EXPECT_FALSE(form_->PreferencesDialog().isVisible());
}

}  // namespace
}  // namespace rcterm::test
