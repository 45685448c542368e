#include "platform/serial_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "link/display_poll.h"
#include "support/sim_link.h"
#include "support/temp_folder.h"

namespace rcterm {
namespace {

// Each refused attempt says why, so that an unplugged adapter reads unlike a busy port.
TEST(SerialPortOpen, FailedAttemptsGiveNoPortAndTheReason) {
    std::string reason;
    EXPECT_EQ(SerialPort::OpenAttempt("", &reason), nullptr);
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_EQ(SerialPort::OpenAttempt("/dev/rcterm-no-such-port", &reason), nullptr);
    EXPECT_EQ(reason, "No such file or directory");
    // Something that opens but is no serial line.
    const test::TempFolder folder("rcterm-open");
    const std::string file = folder.Path() / "notatty";
    std::ofstream(file) << "x";
    EXPECT_EQ(SerialPort::OpenAttempt(file, &reason), nullptr);
    EXPECT_EQ(reason, "not a serial device");
    // Root opens anything; for anyone else a file only its owner could read is refused.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    if (geteuid() != 0) {
        EXPECT_EQ(SerialPort::OpenAttempt(file, &reason), nullptr);
        EXPECT_EQ(reason, "Permission denied");
    }
    EXPECT_EQ(SerialPort::OpenAttempt(file), nullptr);
}

TEST(SerialPortOpen, PortInUseIsRefusedUntilItIsClosed) {
    test::SimLink link;
    std::string reason;
    EXPECT_EQ(SerialPort::OpenAttempt(link.sim.devicePath(), &reason), nullptr);
    EXPECT_EQ(reason, "Device or resource busy");
    link.port->Close();
    EXPECT_NE(SerialPort::OpenAttempt(link.sim.devicePath()), nullptr);
}

TEST(SerialPortTransfer, ClosedPortMovesNothing) {
    test::SimLink link;
    link.port->Close();
    EXPECT_FALSE(link.port->IsOpen());
    std::array<std::uint8_t, 6> bytes{};
    const Transfer written = link.port->LinkWrite(bytes.data(), bytes.size(), kNoLocation);
    EXPECT_EQ(written.count, 0u);
    EXPECT_EQ(written.status, kStatusIoError);
    const Transfer read = link.port->LinkRead(bytes.data(), bytes.size(), kNoLocation);
    EXPECT_EQ(read.count, 0u);
    EXPECT_EQ(read.status, kStatusIoError);
    link.port->PurgeLink(kNoLocation);
    link.port->PulseDtr();
}

TEST(SerialPortTransfer, EveryBaudRateOfTheTableConfigures) {
    test::SimLink link;
    std::array<std::uint8_t, kReplyBufferSize> replyBuffer{};
    std::uint8_t status = 0;
    for (int rate : {9600, 14400, 19200, 28800, 38400, 57600, 115200}) {
        link.port->Configure(rate);
        EXPECT_EQ(ExchangeDisplayPoll(*link.port, LinkKind::Serial, replyBuffer, status),
                  PollOutcome::ScreenReady)
            << rate;
    }
}

TEST(SerialPortTransfer, VanishedDeviceFailsTheReadInsteadOfWaiting) {
    test::SimLink link;
    link.sim.stop();
    std::array<std::uint8_t, 3> bytes{};
    const Transfer read = link.port->LinkRead(bytes.data(), bytes.size(), kNoLocation);
    EXPECT_EQ(read.count, 0u);
    EXPECT_EQ(read.status, kStatusIoError);
}

}  // namespace
}  // namespace rcterm
