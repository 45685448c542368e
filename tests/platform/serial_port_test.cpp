#include "platform/serial_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "link/display_poll.h"
#include "support/sim_link.h"

namespace rcterm {
namespace {

TEST(SerialPortOpen, FailedAttemptsGiveNoPort) {
    EXPECT_EQ(SerialPort::OpenAttempt(""), nullptr);
    EXPECT_EQ(SerialPort::OpenAttempt("/dev/rcterm-no-such-port"), nullptr);
    // Something that opens but is no serial line.
    const std::string file =
        std::filesystem::temp_directory_path() / ("rcterm-notatty-" + std::to_string(getpid()));
    std::ofstream(file) << "x";
    EXPECT_EQ(SerialPort::OpenAttempt(file), nullptr);
    std::filesystem::remove(file);
}

TEST(SerialPortOpen, PortInUseIsRefusedUntilItIsClosed) {
    test::SimLink link;
    EXPECT_EQ(SerialPort::OpenAttempt(link.sim.devicePath()), nullptr);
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
