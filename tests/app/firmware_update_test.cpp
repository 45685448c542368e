/*
 * Drives the terminal window through firmware updates against the amplifier simulator and checks
 * three records of each run: the payloads the simulator received apart from display polls, the
 * status texts the update reports, and the prompts the window raised. UpdateTest wraps the opened
 * serial port in a RecordingTransport before connecting, so write times and line pulses can be
 * compared with each other. Its helpers filter, count and time those records. RunUpdate queues the
 * package path as the file dialog's answer, triggers the load action and waits until the task
 * stops running. Parameterised suites cover packages refused before the boot loader and
 * boot-loader steps that keep failing.
 */
#include "app/firmware_update.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/connection_control.h"
#include "app/main_actions.h"
#include "app/terminal_fixture.h"
#include "dialogs/dlg_com_port.h"
#include "firmware/firmware_flasher.h"
#include "firmware/package_builder.h"
#include "firmware/package_errors.h"
#include "keys/key_codes.h"
#include "link/command_frame.h"
#include "raw_line.h"
#include "support/fifo.h"
#include "support/recording_transport.h"

namespace rcterm::test {
namespace {

using Payload = std::vector<std::uint8_t>;

// The single-byte payload of each display poll; Payloads drops frames that carry exactly this byte
// and nothing else.
constexpr std::uint8_t kPoll = 0x80;
// Upper limit for one whole update in WaitUntilEnded, long enough for the failure cases that
// repeat a step several times before giving up.
constexpr int kUpdateTimeoutMs = 60000;

// Status texts as the update reports them, each padded to 40 characters; kFailed holds two such
// lines joined by a newline.
const std::string kValidating = "    PACKAGE VALIDATION IN PROGRESS...   ";
const std::string kStarting = "       STARTING FIRMWARE UPDATE...      ";
const std::string kSuccess = "    FIRMWARE SUCCESSFULLY UPDATED...    ";
const std::string kFailed =
    "             PROCESS FAILED.            \n       FIRMWARE UPDATE ABORTED...       ";

// Keeps the line at 40 characters by dropping the space before a three-digit number: 33 gives 32 +
// " 33" (3) + 5 = 40, and 100 gives 32 + "100" (3) + 5 = 40 as well.
std::string Progress(int percent) {
    return "    FIRMWARE UPDATE IN PROGRESS:" + std::string(percent < 100 ? " " : "") +
           std::to_string(percent) + "%    ";
}

// Firmware bytes that differ from block to block and from the 0xFF padding.
std::vector<std::uint8_t> Image(std::size_t blocks) {
    std::vector<std::uint8_t> image(blocks * kFirmwareBlockSize);
    for (std::size_t i = 0; i < image.size(); ++i) {
        // Modulo 251 keeps every byte at or below 250, so none equals the 0xFF padding; adding the
        // block index times 13 shifts the pattern, so equal offsets in different blocks hold
        // different bytes.
        image[i] = static_cast<std::uint8_t>((i * 7 + i / kFirmwareBlockSize * 13) % 251);
    }
    return image;
}

// The online window with a package at hand; the simulator's record starts at the update. The
// link is watched from our side too: a pseudo-terminal has no DTR line to see the pulses on.
class UpdateTest : public TerminalFixture {
  protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        CreateForm();
        // Installed before ConnectToSimulator so the port that connect opens is the one wrapped;
        // the wrapper is handed back to the connection, and link_ keeps only a raw pointer to it.
        form_->Connection().SetLinkDecorator([this](std::unique_ptr<Transport> port) {
            auto watched = std::make_unique<RecordingTransport>(std::move(port));
            link_ = watched.get();
            return watched;
        });
        ConnectToSimulator();
        // Every status text goes into texts_ and then to onStatus_, which a test sets to act at a
        // chosen moment of the update.
        form_->FwUpdate().SetStatusObserver([this](const std::string& text) {
            texts_.push_back(text);
            if (onStatus_) {
                onStatus_(text);
            }
        });
        // The load action is enabled once the window is online; only then are the simulator's
        // frames cleared, so the connect traffic is not counted.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return form_->Actions().actLoadUpdate->isEnabled(); }, 5000));
        sim_->clearFrames();
    }

    QString WritePackage(const std::vector<std::uint8_t>& bytes) {
        // Every call writes the same path in the configuration directory, so a later call replaces
        // the earlier package.
        const QString path = configDir_.path() + "/firmware.pk4";
        WritePackageFile(path.toStdString(), bytes);
        return path;
    }

    // Chooses the package in the open dialog and waits until the update task has ended.
    void RunUpdate(const QString& path) {
        // The answer is queued before the trigger because the open dialog takes it from
        // fileAnswers while the trigger runs; the task must already be running when trigger
        // returns.
        prompts_.fileAnswers.push_back(path);
        form_->Actions().actLoadUpdate->trigger();
        ASSERT_TRUE(form_->FwUpdate().Running());
        WaitUntilEnded();
    }

    void WaitUntilEnded() {
        // The event loop keeps running during the wait, so status texts and prompts raised by the
        // task are delivered meanwhile.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !form_->FwUpdate().Running(); }, kUpdateTimeoutMs));
    }

    // What the amplifier received besides the display polls.
    std::vector<Payload> Payloads() const {
        // Keeps the simulator's order; a payload differs from a poll even if it only starts with
        // kPoll.
        std::vector<Payload> payloads;
        for (const sim::ReceivedFrame& frame : sim_->frames()) {
            if (frame.payload != Payload{kPoll}) {
                payloads.push_back(frame.payload);
            }
        }
        return payloads;
    }

    std::size_t Count(const Payload& payload) const {
        const std::vector<Payload> all = Payloads();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), payload));
    }

    std::size_t DataFrames() const {
        // Block data is recognised by its length alone, so a block sent again counts twice.
        const std::vector<Payload> all = Payloads();
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [](const Payload& p) {
            return p.size() == kFirmwareBlockSize;
        }));
    }

    // The poller runs again and the window's actions are back.
    void ExpectBackOnline() {
        // Two fresh polls must arrive, and the close, exit, keypad and update actions and every
        // key action must be enabled again.
        EXPECT_TRUE(form_->Connection().PollerRunning());
        WaitForPolls(2);
        MainActions& a = form_->Actions();
        for (QAction* action :
             {a.actClose, a.actExit, a.actKeypad, a.actJKeypad, a.actLoadUpdate}) {
            EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        }
        for (QAction* key : a.keyActions) {
            EXPECT_TRUE(key->isEnabled()) << key->objectName().toStdString();
        }
    }

    QString ErrorLine(const std::string& message) const {
        // The prefix the prompt stub records for an error box, followed by the message text.
        return "error|Term_QX_Fentix_232|" + QString::fromStdString(message);
    }

    // The time of the first write of these bytes, framed as one command.
    RecordingTransport::Clock::time_point WriteTime(const Payload& payload) const {
        for (const RecordingTransport::Write& write : link_->Writes()) {
            // Matches the whole framed write, so a payload that is only part of a longer write
            // does not count; with no match a failure is recorded and a default time point
            // returned.
            if (write.bytes == sim::test::commandFrame(payload)) {
                return write.time;
            }
        }
        ADD_FAILURE() << "never written";
        return {};
    }

    // How many display polls went out between the two moments.
    std::size_t PollsBetween(RecordingTransport::Clock::time_point from,
                             RecordingTransport::Clock::time_point to) const {
        std::size_t polls = 0;
        for (const RecordingTransport::Write& write : link_->Writes()) {
            // Both ends are exclusive: a poll written exactly at from or to is not counted.
            if (write.bytes == sim::test::commandFrame({kPoll}) && write.time > from &&
                write.time < to) {
                ++polls;
            }
        }
        return polls;
    }

    // Nothing of the window may reach the link while the update has it.
    void ExpectLinkOwnedByTheUpdate(const std::string& when) {
        // Called from the status observer with the status text as label, so a failure names the
        // step of the update it happened in.
        EXPECT_FALSE(form_->Connection().PollerRunning()) << when;
        MainActions& a = form_->Actions();
        for (QAction* action :
             {a.actClose, a.actExit, a.actKeypad, a.actJKeypad, a.actLoadUpdate}) {
            EXPECT_FALSE(action->isEnabled()) << when << ' ' << action->objectName().toStdString();
        }
        for (QAction* key : a.keyActions) {
            EXPECT_FALSE(key->isEnabled()) << when << ' ' << key->objectName().toStdString();
        }
    }

    // Set by the decorator when the port opens; not owned here.
    RecordingTransport* link_ = nullptr;
    std::vector<std::string> texts_;
    // Empty unless a test sets it; called after the text has been recorded.
    std::function<void(const std::string&)> onStatus_;
};

TEST_F(UpdateTest, FlashesAPackageBlockByBlockAndGoesBackOnline) {
    const std::vector<std::uint8_t> image = Image(3);
    const QString path = WritePackage(BuildPackage(image));
    RunUpdate(path);

    EXPECT_EQ(sim_->firmwareImage(), image);
    EXPECT_EQ(sim_->blockIds(), (std::vector<std::uint8_t>{0, 1, 2}));
    // For three blocks the expected list is 0x64, 0x81, 0x66, then per block 0xC0 with its id
    // followed by the block's bytes, then 0xCF and 0x67: 3 + 3 × 2 + 2 = 11 payloads.
    std::vector<Payload> expected = {{0x64}, {0x81}, {0x66}};
    for (std::uint8_t id = 0; id < 3; ++id) {
        expected.push_back({0xC0, id});
        expected.emplace_back(image.begin() + id * kFirmwareBlockSize,
                              image.begin() + (id + 1) * kFirmwareBlockSize);
    }
    expected.push_back({0xCF});
    expected.push_back({0x67});
    const std::vector<Payload> sent = Payloads();
    ASSERT_EQ(sent.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sent.begin()));
    // Three blocks report 33, 66 and 99, so the last progress line before success reads 99, not
    // 100.
    EXPECT_EQ(texts_, (std::vector<std::string>{kValidating, kStarting, Progress(33), Progress(66),
                                                Progress(99), kSuccess}));
    for (const std::string& text : texts_) {
        EXPECT_EQ(text.size(), 40U) << text;
    }
    // The open dialog is the only prompt of a run that succeeds.
    EXPECT_EQ(prompts_.asked, QStringList{"open|Open Package file|Package file (.pk4)|*.pk4"});
    ExpectBackOnline();
}

TEST_F(UpdateTest, OneBlockShowsFullProgressAndKeepsItsId) {
    const std::vector<std::uint8_t> image = Image(1);
    // A block id given in the package is kept as it is, and a single block jumps straight to 100.
    RunUpdate(WritePackage(BuildPackage(image, {.blockIds = {0x2A}, .scrambleModel = {}})));
    EXPECT_EQ(sim_->firmwareImage(), image);
    EXPECT_EQ(sim_->blockIds(), std::vector<std::uint8_t>{0x2A});
    EXPECT_EQ(texts_, (std::vector<std::string>{kValidating, kStarting, Progress(100), kSuccess}));
    ExpectBackOnline();
}

TEST_F(UpdateTest, ScrambledPackageOpensForTheModelThatAnswers) {
    // The simulator answers with model byte 0x31, the model the package was scrambled for, so the
    // package opens and is flashed.
    sim_->setModelByte(0x31);
    const std::vector<std::uint8_t> image = Image(1);
    RunUpdate(WritePackage(BuildPackage(image, {.blockIds = {}, .scrambleModel = 0x31})));
    EXPECT_EQ(sim_->firmwareImage(), image);
    EXPECT_EQ(texts_.back(), kSuccess);
}

// A package the update refuses before the amplifier enters its boot loader.
struct RefusedPackage {
    // code and location rebuild the error box the update must show for this package.
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
    int code;
    int location;
};

// Lets gtest print the case by its name rather than as raw bytes.
void PrintTo(const RefusedPackage& refused, std::ostream* out) {
    *out << refused.name;
}

class RefusedPackageTest : public UpdateTest, public testing::WithParamInterface<RefusedPackage> {};

TEST_P(RefusedPackageTest, NeverReachesTheBootLoader) {
    const QString path = WritePackage(GetParam().bytes());
    RunUpdate(path);

    // Even a refused package opens and closes the exchange: 0x64, 0x81 and then 0x65, without the
    // 0x66 that a successful run sends next.
    EXPECT_EQ(Payloads(), (std::vector<Payload>{{0x64}, {0x81}, {0x65}}));
    EXPECT_EQ(texts_, (std::vector<std::string>{kValidating, kFailed}));
    EXPECT_EQ(prompts_.asked.back(),
              ErrorLine(PackageErrorMessage(GetParam().code, path.toStdString(),
                                            GetParam().location, false)));
    ExpectBackOnline();
}

// Each case builds its bytes only when its test runs, and its name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Packages, RefusedPackageTest,
    testing::Values(
        RefusedPackage{"AlteredDataByte",
                       [] {
                           // Flipping the lowest bit of one data byte keeps the length but breaks
                           // the block's check, reported at kBlockSumLocation.
                           std::vector<std::uint8_t> package = BuildPackage(Image(2));
                           package[5 + 1 + 100] ^= 0x01;  // a data byte of the first block
                           return package;
                       },
                       kPackageConsistencyError, kBlockSumLocation},
        RefusedPackage{
            "NoBlocks",
            [] { return std::vector<std::uint8_t>{'.', 'P', 'K', '1', 0, 0xFF, 0, 0, 0, 0}; },
            kPackageConsistencyError, 0},
        RefusedPackage{
            "ScrambledForAnotherModel",
            [] { return BuildPackage(Image(1), {.blockIds = {}, .scrambleModel = 0x32}); },
            kPackageAuthError, 0}),
    [](const testing::TestParamInfo<RefusedPackage>& param) { return param.param.name; });

// A boot loader that refuses one step: how often that step is tried before the update fails.
struct BootRefusal {
    const char* name;
    // isAttempt picks the payloads that count as one try of the refused step; expectedAttempts is
    // how many the update must send before it gives up.
    sim::BootFault fault;
    std::function<bool(const Payload&)> isAttempt;
    std::size_t expectedAttempts;
    const char* cause;  // the message's second line, or none
};

void PrintTo(const BootRefusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class BootLoaderFailureTest : public UpdateTest, public testing::WithParamInterface<BootRefusal> {};

TEST_P(BootLoaderFailureTest, GivesUpAfterItsAttemptsAndGoesBackOnline) {
    // Set before the update starts, so the boot loader refuses from its very first try.
    sim_->setBootFault(GetParam().fault);
    const QString path = WritePackage(BuildPackage(Image(2)));
    RunUpdate(path);

    const std::vector<Payload> sent = Payloads();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), GetParam().isAttempt),
              static_cast<std::ptrdiff_t>(GetParam().expectedAttempts));
    EXPECT_EQ(texts_.back(), kFailed);
    EXPECT_NE(std::find(texts_.begin(), texts_.end(), kStarting), texts_.end());
    // The expected box is the consistency error at location 0, with a second line only when the
    // case names a cause.
    const std::string cause =
        GetParam().cause != nullptr ? std::string("\n") + GetParam().cause : std::string();
    EXPECT_EQ(prompts_.asked.back(), ErrorLine(PackageErrorMessage(kPackageConsistencyError,
                                                                   path.toStdString(), 0, false) +
                                               cause));
    // After a boot-loader failure the last payload is 0x65, as after a refused package.
    EXPECT_EQ(sent.back(), Payload{0x65});
    // Cleared before the online check so the simulator answers polls normally again.
    sim_->setBootFault(sim::BootFault::None);
    ExpectBackOnline();
}

// Entry is tried 10 times, block selection and a block whose sum never matches 3 times each, a
// wrong final sum once; only the two silent cases add kFlashCauseSilent.
INSTANTIATE_TEST_SUITE_P(
    Refusals, BootLoaderFailureTest,
    testing::Values(BootRefusal{"SilentOnEntry", sim::BootFault::NoAckOnEntry,
                                [](const Payload& p) { return p == Payload{0x66}; }, 10,
                                kFlashCauseSilent},
                    BootRefusal{"BlockNotSelected", sim::BootFault::NoAckOnBlockSelect,
                                [](const Payload& p) {
                                    return p == Payload{0xC0, 0};
                                },
                                3, kFlashCauseSilent},
                    BootRefusal{"BlockNeverConfirmed", sim::BootFault::WrongSumAlways,
                                [](const Payload& p) { return p.size() == kFirmwareBlockSize; }, 3,
                                nullptr},
                    BootRefusal{"WrongFinalSum", sim::BootFault::WrongFinalSum,
                                [](const Payload& p) { return p == Payload{0xCF}; }, 1, nullptr}),
    [](const testing::TestParamInfo<BootRefusal>& param) { return param.param.name; });

// The cable pulled in the middle of the blocks: the first line is the boot loader's failure, the
// second says the link went, and that the package is not to blame.
TEST_F(UpdateTest, ALostLinkIsNamedAsTheCause) {
    // Destroys the simulator when the first of three blocks is reported, cutting the link
    // mid-transfer; the sim_ check keeps later texts from resetting again.
    onStatus_ = [this](const std::string& text) {
        if (text == Progress(33) && sim_) {
            sim_.reset();
        }
    };
    const QString path = WritePackage(BuildPackage(Image(3)));
    RunUpdate(path);
    EXPECT_EQ(texts_.back(), kFailed);
    // Only error boxes are kept, and the first of them must name the lost link as its second line.
    const QStringList errors = prompts_.asked.filter("error|");
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.front(), ErrorLine(PackageErrorMessage(kPackageConsistencyError,
                                                            path.toStdString(), 0, false) +
                                        "\n" + kFlashCauseLinkLost));
}

// Each update leaves its package, how far it got, its result and its duration in the event log.
TEST_F(UpdateTest, TheEventLogTellsEachUpdatesPackageBlocksAndResult) {
    // The first run succeeds; the second loses the simulator after one block, which gives two
    // start entries and two end entries.
    const QString path = WritePackage(BuildPackage(Image(3)));
    RunUpdate(path);
    // Waits until the window is online again before the second run's dialog is used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Actions().actLoadUpdate->isEnabled(); }, 5000));
    onStatus_ = [this](const std::string& text) {
        if (text == Progress(33) && sim_) {
            sim_.reset();
        }
    };
    RunUpdate(path);
    std::vector<std::string> entries;
    for (const std::string& line : EventLogFileLines()) {
        if (line.find("Firmware update") != std::string::npos) {
            // Drops everything up to the first double space of each log line and keeps the rest.
            entries.push_back(line.substr(line.find("  ") + 2));
        }
    }
    const std::string package = path.toStdString();
    ASSERT_EQ(entries.size(), 4U);
    EXPECT_EQ(entries[0], "Firmware update started: " + package);
    // The duration is matched only as digits with one decimal, since its value varies from run to
    // run.
    EXPECT_TRUE(
        QRegularExpression("^Firmware update of .* succeeded: 3 of 3 blocks in \\d+\\.\\d s$")
            .match(QString::fromStdString(entries[1]))
            .hasMatch())
        << entries[1];
    EXPECT_EQ(entries[2], "Firmware update started: " + package);
    // The failure entry ends with the error message, " / " and the link-lost cause.
    EXPECT_TRUE(QRegularExpression("^Firmware update of .* failed after 1 of 3 blocks in "
                                   "\\d+\\.\\d s: .* / " +
                                   QRegularExpression::escape(kFlashCauseLinkLost) + "$")
                    .match(QString::fromStdString(entries[3]))
                    .hasMatch())
        << entries[3];
}

TEST_F(UpdateTest, BlockConfirmedOnTheSecondTryCompletes) {
    // One block's sum is answered wrongly once, so that block is sent twice: two blocks give three
    // data frames, and the image still ends up complete.
    sim_->setBootFault(sim::BootFault::WrongSumOnce);
    const std::vector<std::uint8_t> image = Image(2);
    RunUpdate(WritePackage(BuildPackage(image)));
    EXPECT_EQ(DataFrames(), 3U);
    EXPECT_EQ(sim_->firmwareImage(), image);
    EXPECT_EQ(texts_.back(), kSuccess);
}

TEST_F(UpdateTest, CancelledDialogSends100Then101AndKeepsPolling) {
    // No file answer is queued, so the dialog is cancelled and the update never starts.
    form_->Actions().actLoadUpdate->trigger();
    EXPECT_FALSE(form_->FwUpdate().Running());
    // The exchange is still opened and closed with 0x64 and 0x65, and polling goes on around it.
    ASSERT_TRUE(sim_->waitForFrames(2, std::chrono::milliseconds(2000)));
    WaitForPolls(2);
    EXPECT_EQ(Payloads(), (std::vector<Payload>{{0x64}, {0x65}}));
    EXPECT_TRUE(texts_.empty());
    ExpectBackOnline();
}

TEST_F(UpdateTest, OtherBaudRateDisconnectsAndOpensTheComPortDialog) {
    // An index other than the one for 115200 baud: the update is refused before any payload, with
    // an error box, and the link is closed.
    form_->Settings().baudIndex = 5;
    // Set up before the trigger because the port dialog opens from inside it and must be closed
    // for the trigger to return.
    CloseComDialogWhenItOpens();
    form_->Actions().actLoadUpdate->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return comDialogSeen_; }, 5000));
    EXPECT_FALSE(form_->Connection().Online());
    EXPECT_FALSE(form_->FwUpdate().Running());
    EXPECT_EQ(
        prompts_.asked,
        QStringList{"error|Term_QX_Fentix_232|Firmware update is allowed \rat 115200 Baud only."});
    // Not even the first payload of the exchange went out.
    EXPECT_EQ(Count({0x64}), 0U);
}

// The box that says the update still runs is modal, as the real one is: it closes itself when
// the update ends, and a failure's message follows it, not under it.
TEST_F(UpdateTest, ClosingTheWindowWaitsForTheUpdate) {
    // The stub's information box now stays open until the update ends, as a modal box would.
    prompts_.informationBlocks = true;
    const std::vector<std::uint8_t> image = Image(1);
    prompts_.fileAnswers.push_back(WritePackage(BuildPackage(image)));
    form_->Actions().actLoadUpdate->trigger();
    ASSERT_TRUE(form_->FwUpdate().Running());
    EXPECT_FALSE(form_->Actions().actExit->isEnabled());
    EXPECT_FALSE(form_->close());  // returns once the box has gone
    EXPECT_TRUE(form_->isVisible());
    // The record holds the open dialog, the information box and its dismissal, in that order.
    ASSERT_EQ(prompts_.asked.size(), 3);
    EXPECT_TRUE(prompts_.asked[1].startsWith(
        "info|Term_QX_Fentix_232|A firmware update is still running."));
    EXPECT_EQ(prompts_.asked[2], "info-dismissed");
    WaitUntilEnded();
    EXPECT_EQ(sim_->firmwareImage(), image);
    EXPECT_EQ(texts_.back(), kSuccess);

    prompts_.asked.clear();
    // Second round: a wrong final sum makes the update fail, so its error box must come after the
    // dismissal, giving four entries.
    sim_->setBootFault(sim::BootFault::WrongFinalSum);
    prompts_.fileAnswers.push_back(WritePackage(BuildPackage(image)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->Actions().actLoadUpdate->isEnabled(); }, 5000));
    form_->Actions().actLoadUpdate->trigger();
    ASSERT_TRUE(form_->FwUpdate().Running());
    EXPECT_FALSE(form_->close());
    WaitUntilEnded();
    ASSERT_EQ(prompts_.asked.size(), 4) << prompts_.asked.join("\n").toStdString();
    EXPECT_EQ(prompts_.asked[2], "info-dismissed");
    EXPECT_TRUE(prompts_.asked[3].startsWith("error|")) << prompts_.asked[3].toStdString();
    // With no update running, close is accepted.
    EXPECT_TRUE(form_->close());
}

TEST_F(UpdateTest, NothingElseReachesTheLinkFromTheStartOfTheTaskToItsCleanUp) {
    const std::vector<std::uint8_t> image = Image(2);
    prompts_.fileAnswers.push_back(WritePackage(BuildPackage(image)));
    // At every status text nothing of the window may reach the link, and a triggered ON must be
    // ignored.
    onStatus_ = [this](const std::string& text) {
        ExpectLinkOwnedByTheUpdate(text);
        // ON is disabled like every key: it must neither pulse the line nor start a poller.
        form_->Actions().Key(KeyAction::On)->trigger();
    };
    form_->Actions().actLoadUpdate->trigger();
    ASSERT_TRUE(form_->FwUpdate().Running());
    ExpectLinkOwnedByTheUpdate("before the task's first step");
    WaitUntilEnded();
    EXPECT_EQ(texts_.back(), kSuccess);
    EXPECT_EQ(sim_->firmwareImage(), image);
    EXPECT_EQ(link_->Pulses().size(), 1U) << "only the restart pulse";
    ExpectBackOnline();
}

TEST_F(UpdateTest, RestartPulseFollowsTheRestartCommandAndPollingResumesAfterIt) {
    RunUpdate(WritePackage(BuildPackage(Image(1))));
    ASSERT_EQ(link_->Pulses().size(), 1U);
    const RecordingTransport::Pulse pulse = link_->Pulses()[0];
    // The restart command 0x67 goes out before the pulse, no poll is written from 0x81 until the
    // pulse ends, and polls come again after it.
    EXPECT_LT(WriteTime({0x67}), pulse.start);
    EXPECT_EQ(PollsBetween(WriteTime({0x81}), pulse.end), 0U);
    WaitForPolls(1);
    EXPECT_GT(PollsBetween(pulse.end, RecordingTransport::Clock::now()), 0U);
}

// ON pressed twice, then the update chosen while the first pulse still runs: the pulse ends
// before the update starts, the press queued behind it is dropped, and no poller or pulse comes
// into the update.
TEST_F(UpdateTest, AnOnPulseUnderWayEndsBeforeTheUpdateTakesTheLink) {
    const std::vector<std::uint8_t> image = Image(2);
    prompts_.fileAnswers.push_back(WritePackage(BuildPackage(image)));
    // The first ON starts a pulse and the second would queue behind it; the update is chosen while
    // the first pulse still runs.
    form_->Actions().Key(KeyAction::On)->trigger();
    form_->Actions().Key(KeyAction::On)->trigger();
    form_->Actions().actLoadUpdate->trigger();
    ASSERT_TRUE(form_->FwUpdate().Running());
    WaitUntilEnded();
    EXPECT_EQ(texts_.back(), kSuccess);
    EXPECT_EQ(sim_->firmwareImage(), image);

    const std::vector<RecordingTransport::Pulse> pulses = link_->Pulses();
    ASSERT_EQ(pulses.size(), 2U) << "the ON pulse and the restart pulse";
    // The update's first payload comes only after the ON pulse ended, and two pulses in all show
    // the queued press never pulsed.
    EXPECT_GT(WriteTime({0x64}), pulses[0].end);
    EXPECT_LT(WriteTime({0x67}), pulses[1].start);
    EXPECT_EQ(PollsBetween(WriteTime({0x81}), pulses[1].end), 0U);
    ExpectBackOnline();
}

// Another copy written over the package while it is being sent (an editor saving, a sync tool):
// the boot loader gets the blocks that were checked, never the new bytes nor the end marker as
// a block id.
TEST_F(UpdateTest, APackageChangedOnDiskAfterItsCheckIsNotWhatIsSent) {
    const std::vector<std::uint8_t> image = Image(2);
    const QString path = WritePackage(BuildPackage(image));
    // Three blocks, with an extra 0xFF inserted at offset 5 that shifts every later byte, so
    // anything read from the file again would differ from what was checked.
    std::vector<std::uint8_t> other = BuildPackage(Image(3));
    other.insert(other.begin() + 5, 0xFF);
    onStatus_ = [&](const std::string& text) {
        // Written when the update reports its start, after the package has passed validation.
        if (text == kStarting) {
            WritePackageFile(path.toStdString(), other);
        }
    };
    RunUpdate(path);
    EXPECT_EQ(texts_.back(), kSuccess);
    EXPECT_EQ(sim_->firmwareImage(), image);
    EXPECT_EQ(sim_->blockIds(), (std::vector<std::uint8_t>{0, 1}));
}

TEST_F(UpdateTest, APackagePathThatIsAFifoIsRefusedAtOnce) {
    // A FIFO at the package path must be refused with an open error instead of being waited on.
    const Fifo fifo(configDir_.path().toStdString() + "/fifo.pk4");
    RunUpdate(QString::fromStdString(fifo.Path()));
    // The same exchange as for a refused package.
    EXPECT_EQ(Payloads(), (std::vector<Payload>{{0x64}, {0x81}, {0x65}}));
    EXPECT_EQ(texts_, (std::vector<std::string>{kValidating, kFailed}));
    EXPECT_EQ(prompts_.asked.back(),
              ErrorLine(PackageErrorMessage(kPackageOpenError, fifo.Path(), 0, false)));
    ExpectBackOnline();
}

// Logout or shutdown during an update: breaking it off could leave the amplifier without
// firmware, and nobody may be there to read a box. The window closes once the update is over.
TEST_F(UpdateTest, ATerminationSignalClosesTheWindowOnceTheUpdateHasEnded) {
    const std::vector<std::uint8_t> image = Image(1);
    prompts_.fileAnswers.push_back(WritePackage(BuildPackage(image)));
    form_->Actions().actLoadUpdate->trigger();
    ASSERT_TRUE(form_->FwUpdate().Running());
    const QStringList askedBefore = prompts_.asked;
    // Stands for the termination signal: the window stays up while the update runs, then closes
    // with no further prompt, the poller stopped and the settings file on disk.
    form_->CloseOnRequest();
    EXPECT_TRUE(form_->isVisible());
    WaitUntilEnded();
    EXPECT_EQ(sim_->firmwareImage(), image);
    EXPECT_EQ(texts_.back(), kSuccess);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->isVisible(); }, 5000));
    EXPECT_EQ(prompts_.asked, askedBefore);
    EXPECT_FALSE(form_->Connection().PollerRunning());
    EXPECT_TRUE(QFile::exists(SettingsFile()));
}

}  // namespace
}  // namespace rcterm::test
