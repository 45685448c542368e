/*
 * Drives D2xxLibFtdi, which offers FT_-style calls on top of libftdi, against FakeLibFtdi, a fake
 * that scripts the device list, read results and call outcomes and logs each call it receives as a
 * string. FakeClock replaces time, so read deadlines and pauses are counted rather than waited
 * for, and its atPause hook acts while a read waits. Tests open a device, then check returned
 * statuses, byte counts, pause counts and the exact call log. One test uses real time and a second
 * thread to close during a read, and the last one runs against the real library.
 */
#include "platform/d2xx_libftdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "support/fake_libftdi.h"

namespace rcterm {
namespace {

using namespace std::chrono_literals;

// libusb's error codes for an I/O failure and for a vanished device, fed to the fake as read
// results.
constexpr int kLibusbErrorIo = -1;
constexpr int kLibusbErrorNoDevice = -4;

using test::FakeLibFtdi;
using test::FakeUsb;
using test::ReadStep;

// Time that moves only by the pauses of the read loop, which it counts; atPause, when set, runs
// in each pause with its number, as another thread would act while the reader waits.
class FakeClock final : public PauseClock {
  public:
    TimePoint Now() override { return now_; }
    // Advances time by exactly the requested pause, so a 50 ms deadline reached in 1 ms pauses
    // takes 50 of them.
    void Pause(std::chrono::milliseconds duration) override {
        now_ += duration;
        ++pauses;
        // The hook runs after time has moved and the pause was counted, so it is given a number
        // that includes this pause.
        if (atPause) {
            atPause(pauses);
        }
    }
    int pauses = 0;
    std::function<void(int)> atPause;

  private:
    TimePoint now_{};
};

class D2xxLibFtdiTest : public ::testing::Test {
  protected:
    // A raw pointer to the fake is kept before ownership passes to the backend, so tests can
    // script and inspect it; clock is declared before d2xx, so it outlives the backend that refers
    // to it.
    D2xxLibFtdiTest() {
        auto fake = std::make_unique<FakeLibFtdi>();
        lib = fake.get();
        lib->devices.push_back({.serial = "AMP00001"});
        d2xx = std::make_unique<D2xxLibFtdi>(std::move(fake), clock);
    }

    // Opens index 0 and sets both time-outs to 1200, the state most tests start from.
    FT_HANDLE OpenFirst() {
        FT_HANDLE handle = nullptr;
        EXPECT_EQ(d2xx->FT_Open(0, &handle), FT_OK);
        EXPECT_EQ(d2xx->FT_SetTimeouts(handle, 1200, 1200), FT_OK);
        return handle;
    }

    FakeClock clock;
    FakeLibFtdi* lib = nullptr;
    std::unique_ptr<D2xxLibFtdi> d2xx;
};

TEST_F(D2xxLibFtdiTest, ReadGathersTheCountAcrossPartialAndEmptyReads) {
    const FT_HANDLE handle = OpenFirst();
    // Six library reads: two bytes, two empty reads, one byte, a time-out, then the last three
    // bytes, making the six asked for.
    lib->reads = {std::string("\xAA\xAA"),    0, 0, std::string("\xAA"), kLibusbErrorTimeout,
                  std::string("\x05\xFA\x01")};
    std::string buffer(6, '\0');
    std::uint32_t got = 0;
    EXPECT_EQ(d2xx->FT_Read(handle, buffer.data(), 6, &got), FT_OK);
    EXPECT_EQ(got, 6U);
    EXPECT_EQ(buffer, std::string("\xAA\xAA\xAA\x05\xFA\x01"));
    // The count is reached exactly with the sixth read, so no further read is made.
    EXPECT_EQ(lib->Count("read"), 6);
    // Only the three reads that brought nothing are followed by a pause.
    EXPECT_EQ(clock.pauses, 3);
}

TEST_F(D2xxLibFtdiTest, ReadTimesOutWithTheBytesSoFarAndPausesBetweenEmptyPolls) {
    const FT_HANDLE handle = OpenFirst();
    // The read time-out drops to 50 while the write time-out stays 1200.
    ASSERT_EQ(d2xx->FT_SetTimeouts(handle, 50, 1200), FT_OK);
    // Only two bytes ever arrive, so the three-byte read has to end at its deadline with two.
    lib->reads = {std::string("\xAA"), 0, std::string("\xAA")};
    std::uint8_t buffer[3] = {};
    std::uint32_t got = 0;
    EXPECT_EQ(d2xx->FT_Read(handle, buffer, 3, &got), FT_OK);
    EXPECT_EQ(got, 2U);
    // 50 ms of 1 ms pauses: every poll that found nothing paused but the one at the deadline,
    // and none spun; the two that brought a byte went on at once.
    EXPECT_EQ(clock.pauses, 50);
    // The reads are the two that brought a byte, one per pause, and a final empty read at the
    // deadline that is not followed by a pause.
    EXPECT_EQ(lib->Count("read"), 2 + clock.pauses + 1);
}

TEST_F(D2xxLibFtdiTest, TransferFailuresAreIoErrors) {
    const FT_HANDLE handle = OpenFirst();
    lib->reads = {std::string("\xAA"), kLibusbErrorNoDevice};
    std::uint8_t buffer[3] = {};
    std::uint32_t got = 0;
    // The byte read before the device vanished is still reported in got.
    EXPECT_EQ(d2xx->FT_Read(handle, buffer, 3, &got), FT_IO_ERROR);
    EXPECT_EQ(got, 1U);

    lib->reads = {kLibusbErrorIo};
    EXPECT_EQ(d2xx->FT_Read(handle, buffer, 3, &got), FT_IO_ERROR);

    lib->writeResult = -1;  // "usb bulk write failed", a time-out included
    std::uint32_t written = 0;
    EXPECT_EQ(d2xx->FT_Write(handle, buffer, 3, &written), FT_IO_ERROR);
    // A failed write reports nothing written.
    EXPECT_EQ(written, 0U);

    lib->controlResult = -1;
    EXPECT_EQ(d2xx->FT_Purge(handle, FT_PURGE_RX | FT_PURGE_TX), FT_IO_ERROR);
    EXPECT_EQ(d2xx->FT_SetDtr(handle), FT_IO_ERROR);
    // A control result of -1 gives FT_INVALID_BAUD_RATE for the baud-rate call but FT_IO_ERROR for
    // purge and DTR; -3 makes the baud-rate call FT_IO_ERROR as well.
    EXPECT_EQ(d2xx->FT_SetBaudRate(handle, 115200), FT_INVALID_BAUD_RATE);
    lib->controlResult = -3;  // "USB device unavailable"
    EXPECT_EQ(d2xx->FT_SetBaudRate(handle, 115200), FT_IO_ERROR);
}

TEST_F(D2xxLibFtdiTest, WriteSendsTheBytesInPieces) {
    const FT_HANDLE handle = OpenFirst();
    const std::vector<std::uint8_t> block(1200, 0x55);
    std::uint32_t written = 0;
    EXPECT_EQ(d2xx->FT_Write(handle, block.data(), 1200, &written), FT_OK);
    EXPECT_EQ(written, 1200U);
    // 1200 bytes go out as 512 + 512 + 176.
    EXPECT_EQ(lib->Count("write 512"), 2);
    EXPECT_EQ(lib->Count("write 176"), 1);
}

// One failed open: the devices the fake lists, whether creating the library context fails, whether
// the open is by serial number rather than by index, and the status expected.
struct OpenCase {
    const char* name;
    std::vector<FakeUsb> devices;
    bool newFails;
    bool bySerial;
    FT_STATUS expected;
};

class D2xxLibFtdiOpenTest : public D2xxLibFtdiTest,
                            public ::testing::WithParamInterface<OpenCase> {};

TEST_P(D2xxLibFtdiOpenTest, FailedOpensGiveTheirStatusAndKeepNothing) {
    const OpenCase& c = GetParam();
    lib->devices = c.devices;
    lib->newFails = c.newFails;
    // The handle starts non-null so the test proves a failed open clears it.
    FT_HANDLE handle = reinterpret_cast<FT_HANDLE>(0x1);
    const FT_STATUS status = c.bySerial
                                 ? d2xx->FT_OpenEx("AMP00001", FT_OPEN_BY_SERIAL_NUMBER, &handle)
                                 : d2xx->FT_Open(0, &handle);
    EXPECT_EQ(status, c.expected);
    EXPECT_EQ(handle, nullptr);
    // No library context may survive a failed open.
    EXPECT_EQ(lib->LiveContexts(), 0);
}

// Devices that are absent give FT_DEVICE_NOT_FOUND, while a device that is found but cannot be
// opened or have its strings read gives FT_DEVICE_NOT_OPENED.
INSTANTIATE_TEST_SUITE_P(
    Statuses, D2xxLibFtdiOpenTest,
    ::testing::Values(
        OpenCase{"NoDevice", {}, false, false, FT_DEVICE_NOT_FOUND},
        OpenCase{"NoUsbAtAll", {{.serial = "AMP00001"}}, true, false, FT_DEVICE_NOT_FOUND},
        // libusb_open() refused: no udev rule gives this user the device node
        OpenCase{"AccessDenied",
                 {{.serial = "AMP00001", .openResult = -4}},
                 false,
                 false,
                 FT_DEVICE_NOT_OPENED},
        // claimed by another program
        OpenCase{
            "Busy", {{.serial = "AMP00001", .openResult = -5}}, false, false, FT_DEVICE_NOT_OPENED},
        OpenCase{"SerialAbsent", {{.serial = "OTHER"}}, false, true, FT_DEVICE_NOT_FOUND},
        OpenCase{"SerialUnreadable",
                 {{.serial = "AMP00001", .stringsReadable = false}},
                 false,
                 true,
                 FT_DEVICE_NOT_OPENED}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(D2xxLibFtdiTest, OpeningListsEveryFtdiProductAndHandsTheTtyBackOnClose) {
    FT_HANDLE handle = nullptr;
    ASSERT_EQ(d2xx->FT_Open(0, &handle), FT_OK);
    ASSERT_EQ(d2xx->FT_Close(handle), FT_OK);
    // The expected log holds each library call in order, from creating the context at open to
    // freeing it at close.
    const std::vector<std::string> expected = {
        "new", "detach 2", "find_all 1027 0", "open_dev AMP00001 detach 2", "usb_close", "free"};
    EXPECT_EQ(lib->Calls(), expected);
}

TEST_F(D2xxLibFtdiTest, OpensByIndexAndBySerialNumberAmongTwoDevices) {
    // The second device has another product id and is still found, since the listing does not
    // filter by product.
    lib->devices = {{.serial = "AMP00001"}, {.serial = "AMP00002", .product = 0xE0E0}};
    FT_HANDLE first = nullptr;
    FT_HANDLE second = nullptr;
    ASSERT_EQ(d2xx->FT_Open(0, &first), FT_OK);
    ASSERT_EQ(d2xx->FT_OpenEx("AMP00002", FT_OPEN_BY_SERIAL_NUMBER, &second), FT_OK);
    EXPECT_NE(first, second);
    EXPECT_EQ(lib->Count("open_dev AMP00001 detach 2"), 1);
    EXPECT_EQ(lib->Count("open_dev AMP00002 detach 2"), 1);
    FT_HANDLE third = nullptr;
    // Indexes past the two listed devices, and negative ones, are not found; an open flag other
    // than FT_OPEN_BY_SERIAL_NUMBER is refused outright.
    EXPECT_EQ(d2xx->FT_Open(2, &third), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(d2xx->FT_Open(-1, &third), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(d2xx->FT_OpenEx("AMP00002", 2, &third), FT_INVALID_PARAMETER);
}

TEST_F(D2xxLibFtdiTest, DeviceListTellsSerialNumbersAndWhichDevicesAreNotFree) {
    FtDeviceInfo info;
    // Details are refused until FT_CreateDeviceInfoList has run.
    EXPECT_EQ(d2xx->FT_GetDeviceInfoDetail(0, &info), FT_DEVICE_LIST_NOT_READY);
    lib->devices = {{.serial = "AMP00001"},
                    {.serial = "AMP00002"},
                    {.serial = "LOCKED", .stringsReadable = false}};
    FT_HANDLE handle = nullptr;
    ASSERT_EQ(d2xx->FT_Open(1, &handle), FT_OK);

    std::uint32_t count = 0;
    EXPECT_EQ(d2xx->FT_CreateDeviceInfoList(&count), FT_OK);
    ASSERT_EQ(count, 3U);
    ASSERT_EQ(d2xx->FT_GetDeviceInfoDetail(0, &info), FT_OK);
    EXPECT_EQ(info.serialNumber, "AMP00001");
    EXPECT_EQ(info.description, "FT232R USB UART");
    EXPECT_EQ(info.flags, 0U);
    EXPECT_EQ(info.id, 0x04036001U);
    EXPECT_EQ(info.type, 5U);  // FT_DEVICE_232R
    ASSERT_EQ(d2xx->FT_GetDeviceInfoDetail(1, &info), FT_OK);
    // Flag 1 marks a device that is not free: the one this backend opened, which also reports its
    // handle, and the one whose strings cannot be read, which has no serial number.
    EXPECT_EQ(info.flags, 1U);  // open here
    EXPECT_EQ(info.handle, handle);
    ASSERT_EQ(d2xx->FT_GetDeviceInfoDetail(2, &info), FT_OK);
    EXPECT_EQ(info.flags, 1U);  // no access
    EXPECT_EQ(info.serialNumber, "");
    // An index equal to the count is out of range.
    EXPECT_EQ(d2xx->FT_GetDeviceInfoDetail(3, &info), FT_DEVICE_NOT_FOUND);
}

TEST_F(D2xxLibFtdiTest, ConfigurationCallsReachTheChip) {
    const FT_HANDLE handle = OpenFirst();
    EXPECT_EQ(d2xx->FT_SetResetPipeRetryCount(handle, 10000), FT_OK);
    EXPECT_EQ(d2xx->FT_ResetDevice(handle), FT_OK);
    EXPECT_EQ(d2xx->FT_SetBaudRate(handle, 115200), FT_OK);
    EXPECT_EQ(d2xx->FT_SetDataCharacteristics(handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE),
              FT_OK);
    EXPECT_EQ(d2xx->FT_SetFlowControl(handle, FT_FLOW_NONE, 0, 0), FT_OK);
    EXPECT_EQ(d2xx->FT_SetDtr(handle), FT_OK);
    EXPECT_EQ(d2xx->FT_ClrRts(handle), FT_OK);
    EXPECT_EQ(d2xx->FT_ClrDtr(handle), FT_OK);
    EXPECT_EQ(d2xx->FT_SetRts(handle), FT_OK);
    EXPECT_EQ(d2xx->FT_Purge(handle, FT_PURGE_RX | FT_PURGE_TX), FT_OK);
    EXPECT_EQ(d2xx->FT_Purge(handle, FT_PURGE_RX), FT_OK);
    EXPECT_EQ(d2xx->FT_Purge(handle, FT_PURGE_TX), FT_OK);
    auto calls = lib->Calls();
    // The four calls of the open are dropped, so the write time-out set in OpenFirst is the first
    // entry left.
    calls.erase(calls.begin(), calls.begin() + 4);  // new, detach, find_all, open_dev
    const std::vector<std::string> expected = {"write timeout 1200",
                                               "usb_reset",
                                               "baudrate 115200",
                                               "line 8 0 0",
                                               "flow 0",
                                               "dtr 1",
                                               "rts 0",
                                               "dtr 0",
                                               "rts 1",
                                               "tcioflush",
                                               "tciflush",
                                               "tcoflush"};
    // FT_SetResetPipeRetryCount leaves no entry in the log, and each purge mask maps to its own
    // flush: both directions, receive only, transmit only.
    EXPECT_EQ(calls, expected);
    // A word length of 9 and an unsupported flow mode are refused with different statuses.
    EXPECT_EQ(d2xx->FT_SetDataCharacteristics(handle, 9, 0, 0), FT_INVALID_PARAMETER);
    EXPECT_EQ(d2xx->FT_SetFlowControl(handle, 0x0400, 0x11, 0x13), FT_NOT_SUPPORTED);
}

TEST_F(D2xxLibFtdiTest, CloseEndsAReadInProgressOnAnotherThread) {
    auto fake = std::make_unique<FakeLibFtdi>();
    FakeLibFtdi& realTimeLib = *fake;
    realTimeLib.devices.push_back({.serial = "AMP00001"});
    // Without a clock argument the backend uses real time, so the read below really waits on the
    // silent line.
    D2xxLibFtdi backend(std::move(fake));  // real time: the read waits on a silent line
    FT_HANDLE handle = nullptr;
    ASSERT_EQ(backend.FT_Open(0, &handle), FT_OK);
    ASSERT_EQ(backend.FT_SetTimeouts(handle, 30000, 1200), FT_OK);

    FT_STATUS readStatus = FT_OTHER_ERROR;
    std::uint32_t got = 99;
    std::thread reader([&] {
        std::uint8_t buffer[8];
        readStatus = backend.FT_Read(handle, buffer, sizeof buffer, &got);
    });
    // Waiting for three reads makes sure the read loop is running before the close starts.
    while (realTimeLib.Count("read") < 3) {
        std::this_thread::sleep_for(1ms);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(backend.FT_Close(handle), FT_OK);
    const auto closeTook = std::chrono::steady_clock::now() - start;
    reader.join();
    EXPECT_LT(closeTook, 2s);  // far below the 30 s time-out
    EXPECT_EQ(readStatus, FT_OK);
    EXPECT_EQ(got, 0U);
    const auto calls = realTimeLib.Calls();
    // The forward find gives the first usb_close and base() of the reverse find gives the position
    // just after the last read, so equal positions mean the close directly follows the last read.
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "usb_close") - calls.begin(),
              std::find(calls.rbegin(), calls.rend(), "read").base() - calls.begin())
        << "no read after the device was closed";

    std::uint8_t byte = 0;
    // After close the handle is unknown, so a read and a second close both get FT_INVALID_HANDLE.
    EXPECT_EQ(backend.FT_Read(handle, &byte, 1, &got), FT_INVALID_HANDLE);
    EXPECT_EQ(backend.FT_Close(handle), FT_INVALID_HANDLE);
}

// Stopping the poller cuts short a read on a silent line: it ends within one pause of the
// cancel, with the bytes so far; later transfers do not reach the chip until AllowTransfers,
// and the device stays open.
TEST_F(D2xxLibFtdiTest, CancelEndsAReadInProgressAndHoldsTransfersBackUntilAllowed) {
    const FT_HANDLE handle = OpenFirst();
    lib->reads = {std::string("\xAA")};
    // Cancels from inside the fifth pause, as another thread would while the read waits.
    clock.atPause = [&](int pause) {
        if (pause == 5) {
            d2xx->CancelTransfers(handle);
        }
    };
    std::uint8_t buffer[3] = {};
    std::uint32_t got = 0;
    EXPECT_EQ(d2xx->FT_Read(handle, buffer, 3, &got), FT_OK);
    EXPECT_EQ(got, 1U);
    EXPECT_EQ(clock.pauses, 5) << "the read ran on after the cancel";
    // One read brought the byte and five found nothing, each followed by a pause; no read came
    // after the cancel.
    EXPECT_EQ(lib->Count("read"), 1 + 5);

    lib->reads = {std::string("\xAA\xAA\xAA")};
    EXPECT_EQ(d2xx->FT_Read(handle, buffer, 3, &got), FT_OK);
    // While cancelled, reads and writes return FT_OK with nothing moved, and the fake logs no read
    // or write.
    EXPECT_EQ(got, 0U);
    std::uint32_t written = 1;
    EXPECT_EQ(d2xx->FT_Write(handle, buffer, 3, &written), FT_OK);
    EXPECT_EQ(written, 0U);
    EXPECT_EQ(lib->Count("read"), 6);
    EXPECT_EQ(lib->Count("write 3"), 0);

    d2xx->AllowTransfers(handle);
    EXPECT_EQ(d2xx->FT_Read(handle, buffer, 3, &got), FT_OK);
    EXPECT_EQ(got, 3U);
    EXPECT_EQ(d2xx->FT_Read(handle, buffer, 3, &got), FT_OK);
    EXPECT_EQ(got, 0U);
    // After AllowTransfers the first read takes all three bytes, and the second, on an empty line,
    // waits out all 1200 pauses.
    EXPECT_EQ(clock.pauses, 5 + 1200) << "the read waits its whole time-out again";
    EXPECT_EQ(d2xx->FT_Write(handle, buffer, 3, &written), FT_OK);
    EXPECT_EQ(written, 3U);
    EXPECT_EQ(lib->Count("usb_close"), 0);
}

TEST_F(D2xxLibFtdiTest, PortCycleResetsTheUsbPortAndLeavesTheHandleForClose) {
    const FT_HANDLE handle = OpenFirst();
    // FT_CyclePort resets the USB device; afterwards transfers fail with FT_IO_ERROR but the
    // handle stays valid for FT_Close.
    EXPECT_EQ(d2xx->FT_CyclePort(handle), FT_OK);
    std::uint8_t byte = 0;
    std::uint32_t got = 0;
    EXPECT_EQ(d2xx->FT_Read(handle, &byte, 1, &got), FT_IO_ERROR);
    EXPECT_EQ(d2xx->FT_Write(handle, &byte, 1, &got), FT_IO_ERROR);
    EXPECT_EQ(d2xx->FT_Close(handle), FT_OK);
    const auto calls = lib->Calls();
    const std::vector<std::string> expected = {"libusb_reset_device", "usb_close", "free"};
    // The last three calls show the reset followed by a single close and free.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()), expected);  // closed once
    EXPECT_EQ(lib->Count("read"), 0);
    EXPECT_EQ(lib->LiveContexts(), 0);
}

// The real library on this machine: whatever is attached, the calls answer consistently.
TEST(D2xxLibFtdiSystemTest, ListsAndRefusesAnIndexPastTheList) {
    // MakeLibFtdiD2xx builds the backend over the real library, so the count depends on what is
    // plugged in.
    const std::unique_ptr<D2xx> d2xx = MakeLibFtdiD2xx();
    FtDeviceInfo info;
    EXPECT_EQ(d2xx->FT_GetDeviceInfoDetail(0, &info), FT_DEVICE_LIST_NOT_READY);
    std::uint32_t count = 0;
    const FT_STATUS status = d2xx->FT_CreateDeviceInfoList(&count);
    // With nothing attached the listing may report FT_DEVICE_NOT_FOUND, but only together with a
    // zero count.
    EXPECT_TRUE(status == FT_OK || (status == FT_DEVICE_NOT_FOUND && count == 0)) << status;
    FT_HANDLE handle = nullptr;
    // Index count is one past the last listed device, so the open must fail and leave the handle
    // null.
    EXPECT_EQ(d2xx->FT_Open(static_cast<int>(count), &handle), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(handle, nullptr);
}

}  // namespace
}  // namespace rcterm
