#include "firmware/firmware_flasher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "firmware/package_builder.h"
#include "firmware/package_errors.h"
#include "link/command_frame.h"
#include "package_files.h"
#include "platform/regular_file.h"
#include "program/program_description.h"
#include "sim/faults.h"
#include "support/sim_link.h"

namespace rcterm::test {
namespace {

constexpr std::size_t kBlock = 4096;

// Records every report in order; a failure is recorded as "failed: " or "link: " and its text.
class RecordingReport final : public FlashReport {
  public:
    void Status(const std::string& text) override { texts.push_back(text); }
    void PackageFailed(const std::string& message) override {
        texts.push_back("failed: " + message);
    }
    void LinkFailed(const std::string& message) override { texts.push_back("link: " + message); }

    std::vector<std::string> texts;
};

FlashJob Job(const ProgramDescription& program, const std::string& package) {
    return {program.link, program.update, package,
            [package] { return RegularFile::Open(package); }};
}

std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> image) {
    image.resize((image.size() + kBlock - 1) / kBlock * kBlock, 0xFF);
    return image;
}

// True once the last frame the simulator took carries this payload; it reads on its own thread.
bool LastPayloadBecomes(const sim::AmpSimulator& sim, const std::vector<std::uint8_t>& payload) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<sim::ReceivedFrame> frames = sim.frames();
        if (!frames.empty() && frames.back().payload == payload) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The serial program asks for the model byte, which opens a package scrambled for it, and the
// simulator ends up with exactly the image, restarted.
TEST(FirmwareFlasher, SendsTheWholeImageAndReportsEachStep) {
    PackageFiles files;
    const std::vector<std::uint8_t> image = TestImage(2 * kBlock + 100);
    const std::string package = files.Write("s.pk4", BuildPackage(image, {{}, std::uint8_t{0x12}}));
    sim::SimOptions options;
    options.modelByte = 0x12;
    SimLink link(options);
    RecordingReport report;

    EXPECT_TRUE(FirmwareFlasher(*link.port, Job(SerialProgram(), package), report).Run());

    EXPECT_EQ(link.sim.firmwareImage(), Padded(image));
    EXPECT_FALSE(link.sim.inBootLoader());
    EXPECT_EQ(report.texts,
              (std::vector<std::string>{kFlashTextValidating, kFlashTextStarting,
                                        FlashProgressText(3333), FlashProgressText(6666),
                                        FlashProgressText(9999), kFlashTextSuccess}));
    EXPECT_FALSE(FileIsOpen(package));
}

struct BootCase {
    sim::BootFault fault;
    bool done;
    int location;       // of the message; 0 when the update succeeds
    const char* cause;  // the message's second line, or none
};

// The boot loader's refusals, with the USB rules (no identity wait, located messages): a single
// wrong sum is sent again, a lasting refusal ends with its step's message and the amplifier is
// sent back online after the message.
TEST(FirmwareFlasher, RetriesAndRefusalsOfTheBootLoader) {
    const BootCase cases[] = {
        {sim::BootFault::WrongSumOnce, true, 0, nullptr},
        {sim::BootFault::NoAckOnBlockSelect, false, 1604, kFlashCauseSilent},
        {sim::BootFault::WrongSumAlways, false, 1634, nullptr},
        {sim::BootFault::WrongFinalSum, false, 1660, nullptr},
    };
    PackageFiles files;
    const std::vector<std::uint8_t> image = TestImage(kBlock + 10);
    const std::string package = files.Write("p.pk4", BuildPackage(image));
    for (const BootCase& c : cases) {
        SimLink link;
        link.sim.setBootFault(c.fault);
        RecordingReport report;
        const bool done = FirmwareFlasher(*link.port, Job(UsbProgram(), package), report).Run();
        EXPECT_EQ(done, c.done) << static_cast<int>(c.fault);
        if (c.done) {
            EXPECT_EQ(link.sim.firmwareImage(), Padded(image));
            EXPECT_EQ(report.texts.back(), kFlashTextSuccess);
            continue;
        }
        ASSERT_GE(report.texts.size(), 2u);
        EXPECT_EQ(report.texts[report.texts.size() - 2], kFlashTextFailed);
        EXPECT_EQ(
            report.texts.back(),
            "failed: " + PackageErrorMessage(kPackageConsistencyError, package, c.location, true) +
                (c.cause != nullptr ? std::string("\n") + c.cause : std::string()));
        EXPECT_TRUE(LastPayloadBecomes(link.sim, {kCodeGoOnline})) << static_cast<int>(c.fault);
        EXPECT_FALSE(FileIsOpen(package));
    }
}

// A package that fails validation never enters the boot loader.
TEST(FirmwareFlasher, ABadPackageStopsBeforeTheBootLoader) {
    PackageFiles files;
    std::vector<std::uint8_t> bytes = BuildPackage(TestImage(3000));
    bytes[kPackageHeaderSize + 1 + 10] ^= 0x40;
    const std::string package = files.Write("bad.pk4", bytes);
    SimLink link;
    RecordingReport report;

    EXPECT_FALSE(FirmwareFlasher(*link.port, Job(UsbProgram(), package), report).Run());

    EXPECT_FALSE(link.sim.inBootLoader());
    EXPECT_TRUE(link.sim.firmwareImage().empty());
    EXPECT_EQ(report.texts,
              (std::vector<std::string>{kFlashTextValidating, kFlashTextFailed,
                                        "failed: " + PackageErrorMessage(kPackageConsistencyError,
                                                                         package, 1519, true)}));
}

}  // namespace
}  // namespace rcterm::test
