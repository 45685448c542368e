/*
 * Tests the backend that presents amplifier simulators in one folder as FTDI devices behind the
 * D2xx calls. The fixture starts two simulators on a temporary folder and adds a flags file and a
 * dangling link beside them. The tests cover listing, opening and refusing, the line states kept
 * for each handle, and cutting transfers short and allowing them again, both directly and through
 * a D2xxLink. Answerer tells which simulator a handle reaches by watching first_'s poll count, and
 * a final test checks that MakeSystemD2xx picks this simulation when the variable names the
 * folder.
 */
#include "platform/d2xx_sim_backend.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include "platform/system_d2xx.h"
#include "sim/amp_simulator.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "usb/d2xx_link.h"

namespace rcterm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Far below the 1200 ms read time-out that a cut-short read would otherwise wait out, and
// generous for a loaded machine.
constexpr auto kPromptly = 600ms;

// The poll frame every test writes; a simulator that answers it replies starting with the three
// sync bytes that the reads here ask for.
const Bytes kUsbPoll = {0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x80, 0x80};

// Two simulators as FTDI devices of one folder, made in the opposite order of their names, and
// the entries a folder may hold beside them.
class D2xxSimBackendTest : public testing::Test {
  protected:
    D2xxSimBackendTest()
        : second_(Options("AMP00002")), first_(Options("AMP00001")), backend_(folder_.Path()) {
        // Starting second_ before first_ shows that the listing order comes from the names and not
        // from start order.
        second_.start();
        first_.start();
        // The listing test expects flags value 2 on AMP00002 and no device entry for this file
        // itself.
        std::ofstream(folder_.Path() / "AMP00002.flags") << "0x2\n";
        // A link named like a device but pointing nowhere; listing skips it and opening it by
        // serial gives FT_DEVICE_NOT_FOUND.
        fs::create_symlink("/dev/pts/rcterm-gone", folder_.Path() / "AMP00000");  // unplugged
    }

    sim::SimOptions Options(const std::string& serial) const {
        // Both simulators share the one folder; the serial is what the listing reports for each.
        return sim::SimOptions{.ftdiSimFolder = folder_.Path().string(), .ftdiSerial = serial};
    }

    // Polls through handle and tells which simulator answered.
    const sim::AmpSimulator* Answerer(FT_HANDLE handle) {
        // If first_'s count grew during the poll, first_ answered; any other outcome is taken to
        // mean second_, so a poll nobody answers is caught only by the read expectations below.
        const std::size_t firstBefore = first_.pollCount();
        std::uint32_t moved = 0;
        // With a 1200 ms read time-out, a silent simulator makes this read wait that long before
        // failing the byte count.
        EXPECT_EQ(backend_.FT_SetTimeouts(handle, 1200, 1200), FT_OK);
        EXPECT_EQ(backend_.FT_Write(handle, kUsbPoll.data(), 8, &moved), FT_OK);
        std::array<std::uint8_t, 3> sync{};
        EXPECT_EQ(backend_.FT_Read(handle, sync.data(), 3, &moved), FT_OK);
        EXPECT_EQ(moved, 3u);
        return first_.pollCount() > firstBefore ? &first_ : &second_;
    }

    // Declared first, so it is built before the simulators and the backend and destroyed after
    // them.
    test::TempFolder folder_{"rcterm-ftdi"};
    sim::AmpSimulator second_;
    sim::AmpSimulator first_;
    D2xxSimBackend backend_;
};

TEST_F(D2xxSimBackendTest, ListsTheAttachedDevicesInOrderOfNames) {
    std::uint32_t count = 0;
    ASSERT_EQ(backend_.FT_CreateDeviceInfoList(&count), FT_OK);
    ASSERT_EQ(count, 2u) << "the flags entry and the dangling link are no devices";
    FtDeviceInfo info;
    ASSERT_EQ(backend_.FT_GetDeviceInfoDetail(0, &info), FT_OK);
    EXPECT_EQ(info.serialNumber, "AMP00001");
    EXPECT_EQ(info.description, "FT232R USB UART");
    // An unopened device has flags 0 and a null handle; opening one changes the handle the listing
    // reports.
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.handle, nullptr);
    ASSERT_EQ(backend_.FT_GetDeviceInfoDetail(1, &info), FT_OK);
    EXPECT_EQ(info.serialNumber, "AMP00002");
    EXPECT_EQ(info.flags, 2u);
    // Index 2 is one past the two devices.
    EXPECT_EQ(backend_.FT_GetDeviceInfoDetail(2, &info), FT_DEVICE_NOT_FOUND);
}

TEST_F(D2xxSimBackendTest, OpensByIndexAndBySerialNumber) {
    FT_HANDLE byIndex = nullptr;
    // Index 0 is AMP00001 because the listing is in name order.
    ASSERT_EQ(backend_.FT_Open(0, &byIndex), FT_OK);
    EXPECT_EQ(Answerer(byIndex), &first_);
    FT_HANDLE bySerial = nullptr;
    ASSERT_EQ(backend_.FT_OpenEx("AMP00002", FT_OPEN_BY_SERIAL_NUMBER, &bySerial), FT_OK);
    EXPECT_NE(bySerial, byIndex);
    EXPECT_EQ(Answerer(bySerial), &second_);
    EXPECT_EQ(backend_.FT_Close(byIndex), FT_OK);
    EXPECT_EQ(backend_.FT_Close(bySerial), FT_OK);
}

TEST_F(D2xxSimBackendTest, RefusesMissingDevicesSecondOpensAndDeadHandles) {
    FT_HANDLE handle = nullptr;
    // AMP00009 is not in the folder; AMP00000 below is the dangling link, and index 2 is past the
    // end.
    EXPECT_EQ(backend_.FT_OpenEx("AMP00009", FT_OPEN_BY_SERIAL_NUMBER, &handle),
              FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(backend_.FT_OpenEx("AMP00000", FT_OPEN_BY_SERIAL_NUMBER, &handle),
              FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(backend_.FT_Open(2, &handle), FT_DEVICE_NOT_FOUND);
    // No failed open writes the out-parameter.
    EXPECT_EQ(handle, nullptr);

    ASSERT_EQ(backend_.FT_Open(0, &handle), FT_OK);
    FT_HANDLE again = nullptr;
    // A device that is already open refuses a second open, whether by serial or by index.
    EXPECT_EQ(backend_.FT_OpenEx("AMP00001", FT_OPEN_BY_SERIAL_NUMBER, &again),
              FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(backend_.FT_Open(0, &again), FT_DEVICE_NOT_OPENED);
    std::uint32_t count = 0;
    FtDeviceInfo info;
    ASSERT_EQ(backend_.FT_CreateDeviceInfoList(&count), FT_OK);
    ASSERT_EQ(backend_.FT_GetDeviceInfoDetail(0, &info), FT_OK);
    // The listing reports the handle of an open device.
    EXPECT_EQ(info.handle, handle);

    ASSERT_EQ(backend_.FT_Close(handle), FT_OK);
    std::uint8_t byte = 0;
    // After the close, every call on the old handle is refused, just as with a null handle.
    EXPECT_EQ(backend_.FT_Close(handle), FT_INVALID_HANDLE);
    EXPECT_EQ(backend_.FT_Read(handle, &byte, 1, &count), FT_INVALID_HANDLE);
    EXPECT_EQ(backend_.FT_SetDtr(handle), FT_INVALID_HANDLE);
    EXPECT_EQ(backend_.FT_SetDtr(nullptr), FT_INVALID_HANDLE);
    // Closed, it opens again, under a new handle.
    ASSERT_EQ(backend_.FT_OpenEx("AMP00001", FT_OPEN_BY_SERIAL_NUMBER, &again), FT_OK);
    EXPECT_NE(again, handle);
    EXPECT_EQ(backend_.FT_Close(again), FT_OK);
}

// The far end cannot see the control lines: the backend tells what was set on each handle.
TEST_F(D2xxSimBackendTest, TellsTheLineStatesOfAnOpenHandle) {
    FT_HANDLE handle = nullptr;
    ASSERT_EQ(backend_.FT_Open(0, &handle), FT_OK);
    ASSERT_EQ(backend_.FT_SetDtr(handle), FT_OK);
    ASSERT_EQ(backend_.FT_ClrRts(handle), FT_OK);
    auto lines = backend_.LineState(handle);
    ASSERT_TRUE(lines.has_value());
    EXPECT_TRUE(lines->dtr);
    EXPECT_FALSE(lines->rts);
    ASSERT_EQ(backend_.FT_ClrDtr(handle), FT_OK);
    ASSERT_EQ(backend_.FT_SetRts(handle), FT_OK);
    lines = backend_.LineState(handle);
    EXPECT_FALSE(lines->dtr);
    EXPECT_TRUE(lines->rts);
    ASSERT_EQ(backend_.FT_Close(handle), FT_OK);
    EXPECT_FALSE(backend_.LineState(handle).has_value());
}

// What one read of the three sync bytes brought, and how long it took.
struct TimedRead {
    // Defaults unlike any real result, so a read that never fills them cannot pass as a zero-byte
    // success.
    FT_STATUS status = FT_OTHER_ERROR;
    std::uint32_t got = 99;
    Clock::duration took{};
};

// Takes the D2xx base so any backend can be timed; only the FT_Read call is measured.
TimedRead ReadSync(D2xx& d2xx, FT_HANDLE handle) {
    TimedRead read;
    std::array<std::uint8_t, 3> sync{};
    const auto start = Clock::now();
    read.status = d2xx.FT_Read(handle, sync.data(), 3, &read.got);
    read.took = Clock::now() - start;
    return read;
}

// Stopping the poller while it waits on a silent amplifier: the read in progress ends long
// before its time-out, later transfers return at once, and after AllowTransfers a read waits
// for the line again.
TEST_F(D2xxSimBackendTest, CancelEndsAReadInProgressUntilTransfersAreAllowed) {
    FT_HANDLE handle = nullptr;
    ASSERT_EQ(backend_.FT_Open(0, &handle), FT_OK);
    ASSERT_EQ(backend_.FT_SetTimeouts(handle, 1200, 1200), FT_OK);
    // A silent simulator keeps the read waiting for its full time-out unless it is cancelled.
    first_.setReplyFault({sim::ReplyFault::Silence});
    std::uint32_t moved = 0;
    ASSERT_EQ(backend_.FT_Write(handle, kUsbPoll.data(), 8, &moved), FT_OK);
    auto inProgress = std::async(std::launch::async, [&] { return ReadSync(backend_, handle); });
    // Still pending after 200 ms, so the read is really blocked when the cancel comes.
    ASSERT_EQ(inProgress.wait_for(200ms), std::future_status::timeout);
    const auto cancelled = Clock::now();
    backend_.CancelTransfers(handle);
    ASSERT_EQ(inProgress.wait_for(5s), std::future_status::ready);
    EXPECT_LT(Clock::now() - cancelled, kPromptly);
    const TimedRead cut = inProgress.get();
    // A cut read reports success with zero bytes, not an error.
    EXPECT_EQ(cut.status, FT_OK);
    EXPECT_EQ(cut.got, 0u);

    // While cancelled, a new read returns at once without waiting for the line.
    const TimedRead later = ReadSync(backend_, handle);
    EXPECT_EQ(later.status, FT_OK);
    EXPECT_LT(later.took, kPromptly);
    moved = 99;
    EXPECT_EQ(backend_.FT_Write(handle, kUsbPoll.data(), 8, &moved), FT_OK);
    // Writes are refused the same way: success, but nothing moved.
    EXPECT_EQ(moved, 0u);

    backend_.AllowTransfers(handle);
    // A short time-out keeps this check quick; the 10 ms of slack below allows for timer rounding.
    ASSERT_EQ(backend_.FT_SetTimeouts(handle, 300, 300), FT_OK);
    const TimedRead waited = ReadSync(backend_, handle);
    EXPECT_EQ(waited.status, FT_OK);
    EXPECT_EQ(waited.got, 0u);
    EXPECT_GE(waited.took, 290ms) << "the read did not wait for the line again";
    // With the silence lifted, first_ answers again on the same handle.
    first_.setReplyFault({sim::ReplyFault::None});
    EXPECT_EQ(Answerer(handle), &first_);
    EXPECT_EQ(backend_.FT_Close(handle), FT_OK);
}

// Disconnect while the poller reads: the link hands the cancel to the device, so the read ends
// at once, and once allowed again the link polls as before.
TEST_F(D2xxSimBackendTest, LinkCancelReachesTheReadInsideTheBackend) {
    FT_HANDLE handle = nullptr;
    ASSERT_EQ(backend_.FT_Open(0, &handle), FT_OK);
    D2xxLink link(backend_, handle);
    link.SetTimeouts(1200ms, 1200ms);
    first_.setReplyFault({sim::ReplyFault::Silence});
    link.LinkWrite(kUsbPoll.data(), kUsbPoll.size(), 1265);
    auto inProgress = std::async(std::launch::async, [&] {
        std::array<std::uint8_t, 3> sync{};
        return link.LinkRead(sync.data(), sync.size(), 1280).count;
    });
    ASSERT_EQ(inProgress.wait_for(200ms), std::future_status::timeout);
    const auto cancelled = Clock::now();
    // The link's cancel reaches the backend read running on the other thread.
    link.CancelTransfers();
    ASSERT_EQ(inProgress.wait_for(5s), std::future_status::ready);
    EXPECT_LT(Clock::now() - cancelled, kPromptly);
    EXPECT_EQ(inProgress.get(), 0u);

    link.AllowTransfers();
    first_.setReplyFault({sim::ReplyFault::None});
    // Clears anything left from the cancelled exchange, so the read below sees only the reply to
    // the new poll.
    link.PurgeLink(1264);
    link.LinkWrite(kUsbPoll.data(), kUsbPoll.size(), 1265);
    std::array<std::uint8_t, 3> sync{};
    EXPECT_EQ(link.LinkRead(sync.data(), sync.size(), 1280).count, 3u);
    EXPECT_EQ(sync, (std::array<std::uint8_t, 3>{0xAA, 0xAA, 0xAA}));
}

TEST_F(D2xxSimBackendTest, SystemBackendIsTheSimulationWhenTheVariableIsSet) {
    {
        // The variable is set only inside this block and restored when env leaves scope.
        const test::ScopedEnv env(kFtdiSimVariable, folder_.Path().string());
        const std::unique_ptr<D2xx> d2xx = MakeSystemD2xx();
        ASSERT_NE(d2xx, nullptr);
        std::uint32_t count = 0;
        ASSERT_EQ(d2xx->FT_CreateDeviceInfoList(&count), FT_OK);
        // The system backend lists the same two simulators as backend_.
        EXPECT_EQ(count, 2u);
    }
    // A simulator that stops takes its device away.
    first_.stop();
    std::uint32_t count = 0;
    ASSERT_EQ(backend_.FT_CreateDeviceInfoList(&count), FT_OK);
    EXPECT_EQ(count, 1u);
}

}  // namespace
}  // namespace rcterm
