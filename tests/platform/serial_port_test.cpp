#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "link/display_poll.h"
#include "platform/pseudo_terminal.h"
#include "support/full_pty.h"
#include "support/sim_link.h"
#include "support/temp_folder.h"

namespace rcterm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Far below the 37 s that the cut reply's payload read waits, and generous for a loaded machine.
constexpr auto kPromptly = 1s;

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

// The poll's reply stops after STATUS: the payload read would wait 1000 + 360 x 100 ms.
// A cancel and a close from another thread both end it at once with what arrived.
TEST(SerialPortCancel, CancelOrCloseEndsALongReadAtOnce) {
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "Close" : "CancelTransfers");
        test::SimLink link;
        link.sim.setReplyFault({sim::ReplyFault::CutShort, 9});
        auto poll = std::async(std::launch::async, [&] {
            std::array<std::uint8_t, kReplyBufferSize> replyBuffer{};
            std::uint8_t status = 0;
            return ExchangeDisplayPoll(*link.port, LinkKind::Serial, replyBuffer, status);
        });
        const auto answered = Clock::now() + 5s;
        while (link.sim.pollCount() == 0 && Clock::now() < answered) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(link.sim.pollCount(), 1u);
        std::this_thread::sleep_for(300ms);  // well inside the payload read by now

        const auto start = Clock::now();
        if (byClose) {
            link.port->Close();
        } else {
            link.port->CancelTransfers();
        }
        EXPECT_LT(Clock::now() - start, kPromptly);
        ASSERT_EQ(poll.wait_for(kPromptly), std::future_status::ready);
        EXPECT_EQ(poll.get(), PollOutcome::Discarded);
    }
}

TEST(SerialPortCancel, EveryCallEndsAtOnceUntilTransfersAreAllowedAgain) {
    test::SimLink link;
    link.sim.setReplyFault({sim::ReplyFault::Silence});
    link.port->CancelTransfers();
    const auto start = Clock::now();
    std::array<std::uint8_t, 6> bytes{0x55, 0x55, 0x55, 0x01, 0x80, 0x80};
    EXPECT_EQ(link.port->LinkWrite(bytes.data(), bytes.size(), kNoLocation).count, 0u);
    const Transfer read = link.port->LinkRead(bytes.data(), 3, kNoLocation);
    EXPECT_EQ(read.count, 0u);
    EXPECT_EQ(read.status, kStatusOk) << "a cut read is short, not failed";
    link.port->PulseDtr();
    EXPECT_LT(Clock::now() - start, kPromptly);
    EXPECT_EQ(link.sim.pollCount(), 0u) << "nothing went out while cancelled";

    // Handed on to the next user, the link works as before.
    link.port->AllowTransfers();
    link.sim.setReplyFault({});
    std::array<std::uint8_t, kReplyBufferSize> replyBuffer{};
    std::uint8_t status = 0;
    EXPECT_EQ(ExchangeDisplayPoll(*link.port, LinkKind::Serial, replyBuffer, status),
              PollOutcome::ScreenReady);
}

// A line that takes nothing: a pseudo-terminal whose far end nobody reads, filled up first.
struct StuckLine {
    StuckLine() {
        pty.Open();
        test::FillUntilFull(pty.SlavePath());
        port = SerialPort::OpenAttempt(pty.SlavePath());
        EXPECT_NE(port, nullptr);
        port->Configure(115200);
    }
    PseudoTerminal pty;
    std::unique_ptr<SerialPort> port;
};

TEST(SerialPortWrite, StuckWriteGivesUpOnItsDeadline) {
    StuckLine line;
    const std::array<std::uint8_t, 6> frame{0x55, 0x55, 0x55, 0x01, 0x05, 0x05};
    const auto start = Clock::now();
    const Transfer written = line.port->LinkWrite(frame.data(), frame.size(), kNoLocation);
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(written.count, 0u);
    EXPECT_EQ(written.status, kStatusOk);
    // 6 x 100 ms + 1000 ms; the upper bound is only a sanity bound.
    EXPECT_GE(elapsed, 1590ms);
    EXPECT_LT(elapsed, 5s);
}

TEST(SerialPortWrite, CloseDoesNotWaitBehindAStuckWrite) {
    StuckLine line;
    // 1000 + 100 x 100 ms: the write alone would hold the line for 11 s.
    const std::vector<std::uint8_t> frame(100, 0x55);
    auto write = std::async(std::launch::async, [&] {
        return line.port->LinkWrite(frame.data(), frame.size(), kNoLocation);
    });
    std::this_thread::sleep_for(300ms);
    const auto start = Clock::now();
    line.port->Close();
    EXPECT_LT(Clock::now() - start, kPromptly);
    ASSERT_EQ(write.wait_for(kPromptly), std::future_status::ready);
    EXPECT_EQ(write.get().count, 0u);
    EXPECT_FALSE(line.port->IsOpen());
}

}  // namespace
}  // namespace rcterm
