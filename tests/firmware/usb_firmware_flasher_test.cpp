/*
 * Tests the USB firmware update as rcterm-usb runs it: UsbLinkProcedure::Flash over a D2xxLink
 * built on a RecordingD2xx, which records every call, plays back queued read replies and can fail
 * the nth call of a given name. The fixture builds a one-block package, and each test queues the
 * boot loader's answers, runs the update once, then checks the exact order of writes and reads,
 * the bytes written, the modem line calls, the report texts and the pauses. Pauses go through an
 * injected function that records them instead of sleeping.
 */
#include "usb/usb_firmware_flasher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "firmware/package_builder.h"
#include "firmware/package_errors.h"
#include "link/command_frame.h"
#include "link/link_errors.h"
#include "package_files.h"
#include "platform/regular_file.h"
#include "program/program_description.h"
#include "program/usb_link_procedure.h"
#include "support/recording_d2xx.h"
#include "usb/d2xx_link.h"

namespace rcterm::test {
namespace {

// The image is padded to exactly this size, so the package has a single block.
constexpr std::size_t kBlock = 4096;
// The reply that QueueGoodAnswers gives to the entry and block-select steps.
const std::vector<std::uint8_t> kAck = {0x55, 0x55, 0x55, 0x01, 0x06, 0x06};

// The prefixes keep status lines, package failures and link failures apart within one list.
class RecordingReport final : public FlashReport {
  public:
    void Status(const std::string& text) override { texts.push_back(text); }
    void PackageFailed(const std::string& message) override {
        texts.push_back("failed: " + message);
    }
    void LinkFailed(const std::string& message) override { texts.push_back("link: " + message); }

    std::vector<std::string> texts;
};

// Nine bytes, matching the "FT_Read 9" calls: four fixed bytes, the sum least significant byte
// first (0x01020304 gives 04 03 02 01), then a zero byte.
std::vector<std::uint8_t> SumReply(std::uint32_t sum) {
    return {0x55,
            0x55,
            0x55,
            0x04,
            static_cast<std::uint8_t>(sum),
            static_cast<std::uint8_t>(sum >> 8),
            static_cast<std::uint8_t>(sum >> 16),
            static_cast<std::uint8_t>(sum >> 24),
            0x00};
}

// A one-block package and one device of the recording library; Reset gives a fresh device.
class UsbFlash : public ::testing::Test {
  protected:
    // sum_ covers the whole padded block, the 0xFF padding included, so it is the sum the boot
    // loader reports for correct data.
    UsbFlash() : image_(TestImage(100)) {
        image_.resize(kBlock, 0xFF);
        for (const std::uint8_t byte : image_) {
            sum_ += byte;
        }
        package_ = files_.Write("u.pk4", BuildPackage(image_));
        Reset();
    }

    void Reset() {
        // The link refers to the recording library, so it goes first, before the library it refers
        // to is replaced.
        link_.reset();
        d2xx_ = std::make_unique<RecordingD2xx>();
        FT_HANDLE handle = nullptr;
        EXPECT_EQ(d2xx_->FT_Open(0, &handle), FT_OK);
        link_ = std::make_unique<D2xxLink>(*d2xx_, handle);
        // Clearing the report and the pauses lets a loop of cases call Run again without earlier
        // entries.
        report_ = RecordingReport();
        sleeps_.clear();
    }

    // rcterm-usb's update over the device.
    bool Run() {
        // The pause function only records each pause, so retries cost no time and can be checked.
        UsbLinkProcedure procedure(
            *d2xx_, [this](std::chrono::milliseconds pause) { sleeps_.push_back(pause); });
        const ProgramDescription& program = UsbProgram();
        // A copy captured by value, so the opener the procedure is given reopens the package file
        // on each call.
        const std::string package = package_;
        return procedure.Flash(*link_,
                               {program.link, program.update, package,
                                [package] { return RegularFile::Open(package); }},
                               report_);
    }

    // The boot loader answers each step: nothing to drain, entry, block select, data, verify.
    void QueueGoodAnswers() {
        // The first read finds nothing to drain.
        d2xx_->QueueRead({});
        d2xx_->QueueRead(kAck);
        d2xx_->QueueRead(kAck);
        d2xx_->QueueRead(SumReply(sum_));
        d2xx_->QueueRead(SumReply(sum_));
    }

    std::string Consistency(int location) const {
        return "failed: " + PackageErrorMessage(kPackageConsistencyError, package_, location, true);
    }

    PackageFiles files_;
    std::vector<std::uint8_t> image_;
    std::uint32_t sum_ = 0;
    std::string package_;
    std::unique_ptr<RecordingD2xx> d2xx_;
    std::unique_ptr<D2xxLink> link_;
    RecordingReport report_;
    std::vector<std::chrono::milliseconds> sleeps_;
};

// Drained instead of asked for its identity, every frame in its tested pieces, the five-sync
// key and restart frames, and the USB power-on pulse at the end.
TEST_F(UsbFlash, SendsThePackageInTestedPieces) {
    QueueGoodAnswers();
    EXPECT_TRUE(Run());

    // The low byte of the block sum, written in uppercase hex to match the recorded single-byte
    // write after the data.
    const std::uint8_t check = static_cast<std::uint8_t>(sum_);
    char checkText[3];
    std::snprintf(checkText, sizeof checkText, "%02X", check);
    // The first read is the 512-byte drain; then the key frame, the block select in three writes,
    // the data header, the 4096 data bytes, the check byte, the verify frame and the restart
    // frame, each answer read in its place.
    EXPECT_EQ(d2xx_->CallsOf({"FT_Write", "FT_Read"}),
              (std::vector<std::string>{"FT_Read 512", "FT_Write 55 55 55 55 55 01 66 66",
                                        "FT_Read 6", "FT_Write 55 55 55 02 C0", "FT_Write 00",
                                        "FT_Write C0", "FT_Read 6", "FT_Write 55 55 55 00",
                                        "FT_Write 4096 bytes", std::string("FT_Write ") + checkText,
                                        "FT_Read 9", "FT_Write 55 55 55 01 CF CF", "FT_Read 9",
                                        "FT_Write 55 55 55 55 55 01 67 67"}));
    // Concatenated, these frames must equal every byte written, in order.
    std::vector<std::uint8_t> expected = KeyFrame(LinkKind::Usb, kCodeEnterBootLoader);
    for (const std::vector<std::uint8_t>& frame :
         {BlockSelectFrame(0),
          DataFrame(std::span<const std::uint8_t, kBlock>(image_.data(), kBlock)), VerifyFrame(),
          RestartFrame(LinkKind::Usb)}) {
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    EXPECT_EQ(d2xx_->Written(), expected);
    // These four calls, in this order, are the power-on pulse.
    EXPECT_EQ(d2xx_->CallsOf({"FT_ClrDtr", "FT_SetRts", "FT_SetDtr", "FT_ClrRts"}),
              (std::vector<std::string>{"FT_ClrDtr", "FT_SetRts", "FT_SetDtr", "FT_ClrRts"}));
    // One block is the whole package, so there is a single progress report.
    EXPECT_EQ(report_.texts,
              (std::vector<std::string>{kFlashTextValidating, kFlashTextStarting,
                                        FlashProgressText(10000), kFlashTextSuccess}));
    // The good path asks for no pause.
    EXPECT_TRUE(sleeps_.empty());
}

// Every write and read of the update but the key frames is tested: a failure ends it with
// "PROCESS INTERRUPTED." and the call's location, and nothing more is sent.
TEST_F(UsbFlash, EachFailingCallInterruptsWithItsLocation) {
    struct Case {
        const char* call;
        // The nth call of that name, counting from 1 as in the order checked above; the two ack
        // reads share a location, and so do the two sum reads.
        int nth;
        int location;
    };
    const Case cases[] = {
        {"FT_Read", 1, 1822},  {"FT_Read", 2, 1758}, {"FT_Write", 2, 1592}, {"FT_Write", 3, 1593},
        {"FT_Write", 4, 1594}, {"FT_Read", 3, 1758}, {"FT_Write", 5, 1620}, {"FT_Write", 6, 1621},
        {"FT_Write", 7, 1622}, {"FT_Read", 4, 1794}, {"FT_Write", 8, 1659}, {"FT_Read", 5, 1794},
        {"FT_Write", 9, 1682},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.call) + " " + std::to_string(c.nth);
        Reset();
        RecordingD2xx& d2xx = *d2xx_;
        QueueGoodAnswers();
        d2xx.Fail(c.call, c.nth, FT_IO_ERROR);
        EXPECT_FALSE(Run()) << label;
        ASSERT_GE(report_.texts.size(), 2u) << label;
        EXPECT_EQ(report_.texts[report_.texts.size() - 2], kFlashTextInterrupted) << label;
        EXPECT_EQ(report_.texts.back(),
                  "link: " + LinkErrorMessage(LinkKind::Usb, FT_IO_ERROR, c.location))
            << label;
        // The failing call must be the last write or read, so nothing was sent after it.
        const std::vector<std::string> calls = d2xx.CallsOf({"FT_Write", "FT_Read"});
        EXPECT_EQ(calls.back(), d2xx.CallsOf({c.call}).back()) << label;
        // No power-on pulse follows a failure.
        EXPECT_TRUE(d2xx.CallsOf({"FT_ClrDtr"}).empty()) << label;
    }
}

// A data block the boot loader got wrong is drained and waited for before it goes again; a
// package failure carries its location on a line of its own and sends the five-sync 0x65.
TEST_F(UsbFlash, ARetriedBlockDrainsAndWaitsAndAFinalSumFailureSaysWhere) {
    // Drain, entry ack, select ack, a wrong data sum, the drain before the retry, the right data
    // sum, then a wrong final sum.
    d2xx_->QueueRead({});
    d2xx_->QueueRead(kAck);
    d2xx_->QueueRead(kAck);
    d2xx_->QueueRead(SumReply(sum_ + 1));
    d2xx_->QueueRead({});
    d2xx_->QueueRead(SumReply(sum_));
    d2xx_->QueueRead(SumReply(sum_ + 1));
    EXPECT_FALSE(Run());

    EXPECT_EQ(d2xx_->CallsOf({"FT_Read"}),
              (std::vector<std::string>{"FT_Read 512", "FT_Read 6", "FT_Read 6", "FT_Read 9",
                                        "FT_Read 512", "FT_Read 9", "FT_Read 9"}));
    // A single 500 ms pause, taken before the block is sent again.
    EXPECT_EQ(sleeps_, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(500)});
    // 12 writes: key, three for select, three for data header, data and check, the same three
    // again for the retry, verify, and the closing frame.
    EXPECT_EQ(d2xx_->CallsOf({"FT_Write"}).size(), 12u);
    EXPECT_EQ(d2xx_->CallsOf({"FT_Write"}).back(), "FT_Write 55 55 55 55 55 01 65 65");
    EXPECT_EQ(report_.texts.back(), Consistency(1660));
    // The location stands after a space, a carriage return and "#", in brackets.
    EXPECT_NE(report_.texts.back().find(" \r#[1660]"), std::string::npos);
}

// A silent boot loader: ten entry codes, each followed by a drain, then the entry's location.
TEST_F(UsbFlash, ASilentBootLoaderFailsAfterTenEntries) {
    // Nothing is queued, so every read finds no answer.
    EXPECT_FALSE(Run());
    // Ten entry codes plus one further write.
    EXPECT_EQ(d2xx_->CallsOf({"FT_Write"}).size(), 11u);
    // 21 reads: the first drain, then two for each of the ten entries.
    EXPECT_EQ(d2xx_->CallsOf({"FT_Read"}).size(), 21u);
    // The silent case adds kFlashCauseSilent on a line after the location message.
    EXPECT_EQ(report_.texts.back(), Consistency(1560) + "\n" + kFlashCauseSilent);
    EXPECT_TRUE(sleeps_.empty());
}

}  // namespace
}  // namespace rcterm::test
