#include "platform/d2xx_tty_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/pseudo_terminal.h"
#include "sim/amp_simulator.h"
#include "support/full_pty.h"

namespace rcterm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Far below the time-outs that the cut calls would wait, and generous for a loaded machine.
constexpr auto kPromptly = 1s;
const Bytes kUsbPoll = {0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x80, 0x80};
// Sync, LEN, NLEN, TYPE, STATUS, 360 bytes of screen, SUM.
constexpr std::uint32_t kDisplayReplySize = 3 + 2 + 2 + 1 + 1 + 360 + 2;

std::chrono::microseconds ThreadCpuTime() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The simulator and the device opened on its pseudo-terminal with the connect's time-outs.
struct SimDevice {
    SimDevice() {
        sim.start();
        device = D2xxTtyDevice::Open(sim.devicePath());
        EXPECT_NE(device, nullptr);
        EXPECT_EQ(device->SetTimeouts(1200, 1200), FT_OK);
    }
    FT_STATUS Send(const Bytes& bytes) {
        std::uint32_t written = 0;
        const FT_STATUS status =
            device->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written);
        EXPECT_EQ(written, bytes.size());
        return status;
    }

    sim::AmpSimulator sim;
    std::unique_ptr<D2xxTtyDevice> device;
};

TEST(D2xxTtyRead, FiveSyncPollIsAnsweredAndTheReadEndsWithItsCount) {
    SimDevice s;
    ASSERT_EQ(s.Send(kUsbPoll), FT_OK);
    std::array<std::uint8_t, kDisplayReplySize> reply{};
    std::uint32_t got = 0;
    const auto start = Clock::now();
    EXPECT_EQ(s.device->Read(reply.data(), kDisplayReplySize, &got), FT_OK);
    EXPECT_LT(Clock::now() - start, kPromptly) << "did not wait for the time-out";
    ASSERT_EQ(got, kDisplayReplySize);
    EXPECT_EQ((Bytes{reply.begin(), reply.begin() + 7}),
              (Bytes{0xAA, 0xAA, 0xAA, 0x6A, 0x01, 0x95, 0xFE}));
    const auto frames = s.sim.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, kUsbPoll);
    EXPECT_EQ(frames[0].syncCount, 5);
}

// The reply stops after 9 bytes: the read waits out its own time-out, once for the whole call,
// and gives the bytes that came; the thread sleeps meanwhile instead of spinning.
TEST(D2xxTtyRead, TimeOutGivesTheBytesSoFarWithoutSpinning) {
    SimDevice s;
    s.sim.setReplyFault({sim::ReplyFault::CutShort, 9});
    ASSERT_EQ(s.device->SetTimeouts(600, 600), FT_OK);
    ASSERT_EQ(s.Send(kUsbPoll), FT_OK);
    std::array<std::uint8_t, kDisplayReplySize> reply{};
    std::uint32_t got = 0;
    const auto cpuBefore = ThreadCpuTime();
    const auto start = Clock::now();
    EXPECT_EQ(s.device->Read(reply.data(), kDisplayReplySize, &got), FT_OK);
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(got, 9u);
    EXPECT_GE(elapsed, 595ms);
    EXPECT_LT(elapsed, 600ms + kPromptly);
    EXPECT_LT(ThreadCpuTime() - cpuBefore, 100ms);
}

// Disconnect closes the device while the poller waits on a silent line: the read must end at
// once, and the handle is dead afterwards.
TEST(D2xxTtyRead, CloseFromAnotherThreadEndsABlockedRead) {
    for (const std::uint32_t timeoutMs : {0u, 30000u}) {
        SCOPED_TRACE(timeoutMs);
        SimDevice s;
        s.sim.setReplyFault({sim::ReplyFault::Silence});
        ASSERT_EQ(s.device->SetTimeouts(timeoutMs, timeoutMs), FT_OK);
        ASSERT_EQ(s.Send(kUsbPoll), FT_OK);
        auto read = std::async(std::launch::async, [&] {
            std::array<std::uint8_t, 3> sync{};
            std::uint32_t got = 99;
            const FT_STATUS status = s.device->Read(sync.data(), 3, &got);
            return std::pair(status, got);
        });
        ASSERT_EQ(read.wait_for(300ms), std::future_status::timeout);
        const auto start = Clock::now();
        EXPECT_EQ(s.device->Close(), FT_OK);
        EXPECT_LT(Clock::now() - start, kPromptly);
        ASSERT_EQ(read.wait_for(kPromptly), std::future_status::ready);
        EXPECT_EQ(read.get(), std::pair(FT_OK, 0u));
        std::uint8_t byte = 0;
        std::uint32_t moved = 0;
        EXPECT_EQ(s.device->Read(&byte, 1, &moved), FT_INVALID_HANDLE);
        EXPECT_EQ(s.device->Write(&byte, 1, &moved), FT_INVALID_HANDLE);
        EXPECT_EQ(s.device->Purge(FT_PURGE_RX | FT_PURGE_TX), FT_INVALID_HANDLE);
        EXPECT_EQ(s.device->Close(), FT_INVALID_HANDLE);
    }
}

TEST(D2xxTtyRead, VanishedDeviceFailsInsteadOfWaiting) {
    SimDevice s;
    ASSERT_EQ(s.device->SetTimeouts(5000, 5000), FT_OK);
    s.sim.stop();
    std::array<std::uint8_t, 3> sync{};
    std::uint32_t got = 0;
    const auto start = Clock::now();
    EXPECT_EQ(s.device->Read(sync.data(), 3, &got), FT_IO_ERROR);
    EXPECT_EQ(got, 0u);
    EXPECT_LT(Clock::now() - start, kPromptly);
    EXPECT_EQ(s.device->SetDtr(true), FT_IO_ERROR);
}

// A reply that waits in the input queue from an earlier poll is gone after the purge, so the
// next read sees only the answer to the next poll.
TEST(D2xxTtyPurge, PurgeEmptiesTheInputQueue) {
    for (const std::uint32_t mask : {FT_PURGE_RX, FT_PURGE_RX | FT_PURGE_TX}) {
        SCOPED_TRACE(mask);
        SimDevice s;
        ASSERT_EQ(s.device->SetTimeouts(300, 300), FT_OK);
        ASSERT_EQ(s.Send(kUsbPoll), FT_OK);
        std::array<std::uint8_t, kDisplayReplySize> reply{};
        std::uint32_t got = 0;
        ASSERT_EQ(s.device->Read(reply.data(), 3, &got), FT_OK);
        ASSERT_EQ(got, 3u);
        std::this_thread::sleep_for(200ms);  // the rest of the reply reaches the input queue
        EXPECT_EQ(s.device->Purge(mask), FT_OK);
        EXPECT_EQ(s.device->Read(reply.data(), kDisplayReplySize, &got), FT_OK);
        EXPECT_EQ(got, 0u) << "bytes of the old reply survived the purge";
        ASSERT_EQ(s.Send(kUsbPoll), FT_OK);
        EXPECT_EQ(s.device->Read(reply.data(), kDisplayReplySize, &got), FT_OK);
        EXPECT_EQ(got, kDisplayReplySize);
        EXPECT_EQ(reply[0], 0xAA);
    }
}

// A line that takes nothing: a pseudo-terminal whose far end nobody reads, filled up first.
struct StuckLine {
    StuckLine() {
        pty.Open();
        test::FillUntilFull(pty.SlavePath());
        device = D2xxTtyDevice::Open(pty.SlavePath());
        EXPECT_NE(device, nullptr);
    }
    PseudoTerminal pty;
    std::unique_ptr<D2xxTtyDevice> device;
};

TEST(D2xxTtyWrite, StuckWriteGivesUpAfterTheWriteTimeOut) {
    StuckLine line;
    ASSERT_EQ(line.device->SetTimeouts(1200, 400), FT_OK);
    const Bytes frame(100, 0x55);
    std::uint32_t written = 99;
    const auto start = Clock::now();
    EXPECT_EQ(line.device->Write(frame.data(), 100, &written), FT_OK);
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(written, 0u);
    EXPECT_GE(elapsed, 395ms);
    EXPECT_LT(elapsed, 400ms + kPromptly);
}

// A poll frame stuck on the line while the poller is stopped: the write ends at once instead of
// after its time-out, and so does every later one until the transfers are allowed again.
TEST(D2xxTtyWrite, CancelEndsAStuckWriteUntilTransfersAreAllowed) {
    StuckLine line;
    ASSERT_EQ(line.device->SetTimeouts(1200, 3000), FT_OK);
    auto write = std::async(std::launch::async, [&] {
        std::uint32_t written = 99;
        const FT_STATUS status = line.device->Write(kUsbPoll.data(), 8, &written);
        return std::pair(status, written);
    });
    ASSERT_EQ(write.wait_for(300ms), std::future_status::timeout);
    const auto start = Clock::now();
    line.device->CancelTransfers();
    ASSERT_EQ(write.wait_for(kPromptly), std::future_status::ready);
    EXPECT_LT(Clock::now() - start, kPromptly);
    EXPECT_EQ(write.get(), std::pair(FT_OK, 0u));
    std::uint32_t written = 99;
    EXPECT_EQ(line.device->Write(kUsbPoll.data(), 8, &written), FT_OK);
    EXPECT_EQ(written, 0u);

    line.device->AllowTransfers();
    EXPECT_EQ(line.device->Write(kUsbPoll.data(), 8, &written), FT_OK);
    EXPECT_EQ(written, 8u);
}

// A pseudo-terminal has no modem lines: the device keeps what was asked, starting low, since
// DTR is the amplifier's power-on line.
TEST(D2xxTtyLines, LineStatesFollowTheCallsAndStartLow) {
    SimDevice s;
    using Lines = D2xxTtyDevice::Lines;
    const auto state = [&] {
        const Lines lines = s.device->LineState();
        return std::pair(lines.dtr, lines.rts);
    };
    EXPECT_EQ(state(), std::pair(false, false));
    EXPECT_EQ(s.device->SetDtr(true), FT_OK);
    EXPECT_EQ(s.device->SetRts(false), FT_OK);
    EXPECT_EQ(state(), std::pair(true, false));
    EXPECT_EQ(s.device->SetDtr(false), FT_OK);
    EXPECT_EQ(s.device->SetRts(true), FT_OK);
    EXPECT_EQ(state(), std::pair(false, true));
    // A cycle drops the lines and leaves a handle that only Close() accepts.
    EXPECT_EQ(s.device->CyclePort(), FT_OK);
    EXPECT_EQ(state(), std::pair(false, false));
    EXPECT_EQ(s.device->SetDtr(true), FT_IO_ERROR);
    EXPECT_EQ(s.device->Close(), FT_OK);
    // The tty was released: it opens again.
    EXPECT_NE(D2xxTtyDevice::Open(s.sim.devicePath()), nullptr);
}

// The connect's configuration calls, and what a tty cannot do.
TEST(D2xxTtyConfigure, ConnectSettingsApplyAndBadArgumentsAreRefused) {
    SimDevice s;
    EXPECT_EQ(s.device->SetResetPipeRetryCount(10000), FT_OK);
    EXPECT_EQ(s.device->ResetDevice(), FT_OK);
    EXPECT_EQ(s.device->SetBaudRate(115200), FT_OK);
    EXPECT_EQ(s.device->SetDataCharacteristics(FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE), FT_OK);
    EXPECT_EQ(s.device->SetFlowControl(FT_FLOW_NONE, 0, 0), FT_OK);
    EXPECT_EQ(s.device->SetBaudRate(0), FT_INVALID_BAUD_RATE);
    EXPECT_EQ(s.device->SetDataCharacteristics(5, FT_STOP_BITS_1, FT_PARITY_NONE),
              FT_INVALID_PARAMETER);
    EXPECT_EQ(s.device->SetFlowControl(0x0200, 0, 0), FT_NOT_SUPPORTED);
    // Still a working link at 115200 8N1.
    ASSERT_EQ(s.Send(kUsbPoll), FT_OK);
    std::array<std::uint8_t, kDisplayReplySize> reply{};
    std::uint32_t got = 0;
    EXPECT_EQ(s.device->Read(reply.data(), kDisplayReplySize, &got), FT_OK);
    EXPECT_EQ(got, kDisplayReplySize);
}

TEST(D2xxTtyOpen, ATtyInUseIsRefused) {
    SimDevice s;
    std::string reason;
    EXPECT_EQ(D2xxTtyDevice::Open(s.sim.devicePath(), &reason), nullptr);
    EXPECT_EQ(reason, "Device or resource busy");
    EXPECT_EQ(D2xxTtyDevice::Open("/dev/rcterm-no-such-device", &reason), nullptr);
    EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
}  // namespace rcterm
