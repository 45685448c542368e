#include "platform/d2xx_system_backend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/system_d2xx.h"
#include "sim/amp_simulator.h"
#include "support/fake_libftdi.h"
#include "support/fake_sysfs.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace rcterm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using test::FakeLibFtdi;
using test::FakeUsb;

const Bytes kUsbPoll = {0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x80, 0x80};
// libftdi's ftdi_usb_open_dev results: libusb_open() failed (no access to the node), the
// interface claimed by another program, and "inappropriate permissions on device!".
constexpr int kOpenFailed = -4;
constexpr int kClaimFailed = -5;
constexpr int kNoPermission = -8;

// Two FTDI devices as libusb lists them: the amplifier, whose node this user may not open
// (no udev rule) and which the kernel serves as ttyUSB0, the simulator's pseudo-terminal; and
// a device libusb opens fine.
class D2xxSystemBackendTest : public testing::Test {
  protected:
    D2xxSystemBackendTest() {
        sim_.start();
        auto fake = std::make_unique<FakeLibFtdi>();
        lib_ = fake.get();
        lib_->devices = {
            {.serial = "AMP00001", .stringsReadable = false, .openResult = kOpenFailed},
            {.serial = "FREE0002"}};
        sysfs_.AddAdapter("1-1", "ttyUSB0", "ftdi_sio", "0403", "AMP00001",
                          FakeLibFtdi::kFirstAddress);
        fs::create_symlink(sim_.devicePath(), TtyNode());
        backend_ = std::make_unique<D2xxSystemBackend>(
            std::make_unique<D2xxLibFtdi>(std::move(fake)),
            D2xxSystemBackend::Folders{sysfs_.Root(), devices_.Path().string()});
    }

    fs::path TtyNode() const { return devices_.Path() / "ttyUSB0"; }

    // The connect's configuration, then one poll: written, and the sync bytes of the reply read.
    // Tells whether the simulator answered.
    bool ConfigureAndPoll(FT_HANDLE handle) {
        D2xx& d2xx = *backend_;
        EXPECT_EQ(d2xx.FT_SetResetPipeRetryCount(handle, 10000), FT_OK);
        EXPECT_EQ(d2xx.FT_ResetDevice(handle), FT_OK);
        EXPECT_EQ(d2xx.FT_SetBaudRate(handle, 115200), FT_OK);
        EXPECT_EQ(d2xx.FT_SetDataCharacteristics(handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE),
                  FT_OK);
        EXPECT_EQ(d2xx.FT_SetFlowControl(handle, FT_FLOW_NONE, 0, 0), FT_OK);
        EXPECT_EQ(d2xx.FT_SetTimeouts(handle, 1200, 1200), FT_OK);
        EXPECT_EQ(d2xx.FT_SetDtr(handle), FT_OK);
        EXPECT_EQ(d2xx.FT_ClrRts(handle), FT_OK);
        EXPECT_EQ(d2xx.FT_Purge(handle, FT_PURGE_RX | FT_PURGE_TX), FT_OK);
        sim_.clearFrames();
        std::uint32_t moved = 0;
        EXPECT_EQ(d2xx.FT_Write(handle, kUsbPoll.data(), 8, &moved), FT_OK);
        EXPECT_EQ(moved, 8u);
        std::array<std::uint8_t, 3> sync{};
        EXPECT_EQ(d2xx.FT_Read(handle, sync.data(), 3, &moved), FT_OK);
        const auto frames = sim_.frames();
        if (frames.empty()) {
            return false;
        }
        EXPECT_EQ(frames[0].bytes, kUsbPoll);
        EXPECT_EQ(moved, 3u);
        EXPECT_EQ(sync, (std::array<std::uint8_t, 3>{0xAA, 0xAA, 0xAA}));
        return true;
    }

    sim::AmpSimulator sim_;
    test::FakeSysfs sysfs_;
    test::TempFolder devices_{"rcterm-dev"};
    FakeLibFtdi* lib_ = nullptr;
    std::unique_ptr<D2xxSystemBackend> backend_;
};

TEST_F(D2xxSystemBackendTest, ListsLibusbsDevicesWithTheSerialNumbersOfSysfs) {
    FtDeviceInfo info;
    EXPECT_EQ(backend_->FT_GetDeviceInfoDetail(0, &info), FT_DEVICE_LIST_NOT_READY);
    std::uint32_t count = 0;
    ASSERT_EQ(backend_->FT_CreateDeviceInfoList(&count), FT_OK);
    ASSERT_EQ(count, 2u);
    ASSERT_EQ(backend_->FT_GetDeviceInfoDetail(0, &info), FT_OK);
    EXPECT_EQ(info.serialNumber, "AMP00001");
    EXPECT_EQ(info.description, "FT232R USB UART");
    EXPECT_EQ(info.flags, 0u) << "its tty is this user's to open";
    EXPECT_EQ(info.location, (1u << 8) | FakeLibFtdi::kFirstAddress);
    EXPECT_EQ(info.id, 0x04036001u);
    ASSERT_EQ(backend_->FT_GetDeviceInfoDetail(1, &info), FT_OK);
    EXPECT_EQ(info.serialNumber, "FREE0002");
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(backend_->FT_GetDeviceInfoDetail(2, &info), FT_DEVICE_NOT_FOUND);

    // Open, either way, a device is flagged with this backend's handle.
    FT_HANDLE byTty = nullptr;
    FT_HANDLE byUsb = nullptr;
    ASSERT_EQ(backend_->FT_Open(0, &byTty), FT_OK);
    ASSERT_EQ(backend_->FT_Open(1, &byUsb), FT_OK);
    ASSERT_EQ(backend_->FT_CreateDeviceInfoList(&count), FT_OK);
    ASSERT_EQ(backend_->FT_GetDeviceInfoDetail(0, &info), FT_OK);
    EXPECT_EQ(info.flags, 1u);
    EXPECT_EQ(info.handle, byTty);
    ASSERT_EQ(backend_->FT_GetDeviceInfoDetail(1, &info), FT_OK);
    EXPECT_EQ(info.flags, 1u);
    EXPECT_EQ(info.handle, byUsb);
}

// The device libusb may not open is served by its tty, opened by index or by serial number,
// with the connect's calls and a poll answered; it opens once at a time.
TEST_F(D2xxSystemBackendTest, ADeviceLibusbMayNotOpenIsServedByItsTty) {
    FT_HANDLE handle = nullptr;
    ASSERT_EQ(backend_->FT_Open(0, &handle), FT_OK);
    EXPECT_EQ(lib_->Count("open_dev AMP00001 detach 2"), 1) << "libusb is asked first";
    EXPECT_TRUE(ConfigureAndPoll(handle));
    EXPECT_EQ(lib_->Count("dtr 1"), 0) << "the line calls went to the tty";
    FT_HANDLE again = nullptr;
    EXPECT_EQ(backend_->FT_OpenEx("AMP00001", FT_OPEN_BY_SERIAL_NUMBER, &again),
              FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(again, nullptr);
    ASSERT_EQ(backend_->FT_Close(handle), FT_OK);
    std::uint8_t byte = 0;
    std::uint32_t moved = 0;
    EXPECT_EQ(backend_->FT_Read(handle, &byte, 1, &moved), FT_INVALID_HANDLE);
    EXPECT_EQ(backend_->FT_Close(handle), FT_INVALID_HANDLE);

    ASSERT_EQ(backend_->FT_OpenEx("AMP00001", FT_OPEN_BY_SERIAL_NUMBER, &again), FT_OK);
    EXPECT_NE(again, handle) << "handles are never used again";
    EXPECT_TRUE(ConfigureAndPoll(again));
    EXPECT_EQ(backend_->FT_CyclePort(again), FT_OK);
    EXPECT_EQ(backend_->FT_Write(again, kUsbPoll.data(), 8, &moved), FT_IO_ERROR);
    EXPECT_EQ(backend_->FT_Close(again), FT_OK);
    EXPECT_EQ(lib_->LiveContexts(), 0);
}

// Disconnecting while the poller waits for a reply: the close ends the read at once.
// Closing and cutting transfers short both end a read on the tty that waits on a silent line.
TEST_F(D2xxSystemBackendTest, CloseOrCancelEndsAReadOnTheTtyInProgressOnAnotherThread) {
    const std::vector<std::pair<const char*, std::function<FT_STATUS(FT_HANDLE)>>> stoppers = {
        {"FT_Close", [&](FT_HANDLE handle) { return backend_->FT_Close(handle); }},
        {"CancelTransfers",
         [&](FT_HANDLE handle) {
             backend_->CancelTransfers(handle);
             return FT_OK;
         }},
    };
    for (const auto& [name, stop] : stoppers) {
        SCOPED_TRACE(name);
        FT_HANDLE handle = nullptr;
        ASSERT_EQ(backend_->FT_Open(0, &handle), FT_OK);
        ASSERT_EQ(backend_->FT_SetTimeouts(handle, 30000, 1200), FT_OK);
        FT_STATUS readStatus = FT_OTHER_ERROR;
        std::uint32_t got = 99;
        std::atomic<bool> reading{false};
        std::thread reader([&] {
            std::array<std::uint8_t, 3> sync{};
            reading = true;
            readStatus = backend_->FT_Read(handle, sync.data(), 3, &got);
        });
        while (!reading) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(200ms);  // the reader is waiting on the silent line by now
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(stop(handle), FT_OK);
        reader.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);  // far below the 30 s time-out
        EXPECT_EQ(readStatus, FT_OK);
        EXPECT_EQ(got, 0u);
        backend_->FT_Close(handle);
    }
}

// libftdi's other refusal for want of access: the kernel's driver could not be detached.
TEST_F(D2xxSystemBackendTest, APermissionRefusalOfTheDetachIsServedByTheTtyToo) {
    lib_->devices[0].openResult = kNoPermission;
    FT_HANDLE handle = nullptr;
    ASSERT_EQ(backend_->FT_Open(0, &handle), FT_OK);
    EXPECT_TRUE(ConfigureAndPoll(handle));
    EXPECT_EQ(backend_->FT_Close(handle), FT_OK);
}

TEST_F(D2xxSystemBackendTest, ADeviceLibusbOpensGoesThroughLibusb) {
    FT_HANDLE byTty = nullptr;
    FT_HANDLE byIndex = nullptr;
    ASSERT_EQ(backend_->FT_Open(0, &byTty), FT_OK);
    ASSERT_EQ(backend_->FT_Open(1, &byIndex), FT_OK);
    EXPECT_NE(byIndex, byTty);
    EXPECT_FALSE(ConfigureAndPoll(byIndex)) << "the poll went to the chip, not to the tty";
    EXPECT_EQ(lib_->Count("open_dev FREE0002 detach 2"), 1);
    EXPECT_EQ(lib_->Count("baudrate 115200"), 1);
    EXPECT_EQ(lib_->Count("dtr 1"), 1);
    EXPECT_EQ(lib_->Count("write 8"), 1);
    ASSERT_EQ(backend_->FT_Close(byIndex), FT_OK);
    EXPECT_EQ(lib_->Count("usb_close"), 1);

    FT_HANDLE bySerial = nullptr;
    ASSERT_EQ(backend_->FT_OpenEx("FREE0002", FT_OPEN_BY_SERIAL_NUMBER, &bySerial), FT_OK);
    EXPECT_EQ(lib_->Count("open_dev FREE0002 detach 2"), 2);
    EXPECT_TRUE(ConfigureAndPoll(byTty)) << "the tty's handle still reaches the tty";
    EXPECT_EQ(backend_->FT_Close(bySerial), FT_OK);
    EXPECT_EQ(backend_->FT_Close(byTty), FT_OK);
    FT_HANDLE none = nullptr;
    EXPECT_EQ(backend_->FT_OpenEx("ABSENT", FT_OPEN_BY_SERIAL_NUMBER, &none), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(backend_->FT_Open(2, &none), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(lib_->LiveContexts(), 0);
}

enum class TtyTrouble { Missing, NotATty, Busy, NoPermission, ClaimedElsewhere };

struct RefusedCase {
    const char* name;
    TtyTrouble trouble;
};

class D2xxSystemBackendRefusedTest : public D2xxSystemBackendTest,
                                     public testing::WithParamInterface<RefusedCase> {};

// When the tty cannot be opened either, the open fails as libusb's did, and nothing is left
// open; a device libusb refuses for another reason than access is not taken through its tty.
TEST_P(D2xxSystemBackendRefusedTest, TheOpenFailsAsLibusbsDid) {
    std::unique_ptr<D2xxTtyDevice> holder;
    switch (GetParam().trouble) {
        case TtyTrouble::Missing:
            fs::remove(TtyNode());
            break;
        case TtyTrouble::NotATty:
            fs::remove(TtyNode());
            std::ofstream(TtyNode()) << "not a tty\n";
            break;
        case TtyTrouble::Busy:
            holder = D2xxTtyDevice::Open(sim_.devicePath());  // another program holds it
            ASSERT_NE(holder, nullptr);
            break;
        case TtyTrouble::NoPermission:
            if (geteuid() == 0) {
                GTEST_SKIP() << "root may open any node";
            }
            ASSERT_EQ(::chmod(sim_.devicePath().c_str(), 0), 0);
            break;
        case TtyTrouble::ClaimedElsewhere:
            lib_->devices[0].openResult = kClaimFailed;
            break;
    }
    FT_HANDLE handle = nullptr;
    EXPECT_EQ(backend_->FT_Open(0, &handle), FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(backend_->FT_OpenEx("AMP00001", FT_OPEN_BY_SERIAL_NUMBER, &handle),
              FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(lib_->LiveContexts(), 0);
    if (GetParam().trouble == TtyTrouble::ClaimedElsewhere) {
        // The tty was left alone: it opens as ever.
        EXPECT_NE(D2xxTtyDevice::Open(sim_.devicePath()), nullptr);
    }
    if (GetParam().trouble == TtyTrouble::NoPermission) {
        std::uint32_t count = 0;
        FtDeviceInfo info;
        ASSERT_EQ(backend_->FT_CreateDeviceInfoList(&count), FT_OK);
        ASSERT_EQ(backend_->FT_GetDeviceInfoDetail(0, &info), FT_OK);
        EXPECT_EQ(info.serialNumber, "AMP00001");
        EXPECT_EQ(info.flags, 1u) << "not this user's to open";
    }
}

INSTANTIATE_TEST_SUITE_P(Troubles, D2xxSystemBackendRefusedTest,
                         testing::Values(RefusedCase{"Missing", TtyTrouble::Missing},
                                         RefusedCase{"NotATty", TtyTrouble::NotATty},
                                         RefusedCase{"Busy", TtyTrouble::Busy},
                                         RefusedCase{"NoPermission", TtyTrouble::NoPermission},
                                         RefusedCase{"ClaimedElsewhere",
                                                     TtyTrouble::ClaimedElsewhere}),
                         [](const auto& param) { return std::string(param.param.name); });

// Where libusb cannot list at all, the kernel's ttys are the devices.
TEST_F(D2xxSystemBackendTest, WithoutLibusbTheTtysAreTheDevices) {
    lib_->newFails = true;
    std::uint32_t count = 0;
    ASSERT_EQ(backend_->FT_CreateDeviceInfoList(&count), FT_OK);
    ASSERT_EQ(count, 1u);
    FtDeviceInfo info;
    ASSERT_EQ(backend_->FT_GetDeviceInfoDetail(0, &info), FT_OK);
    EXPECT_EQ(info.serialNumber, "AMP00001");
    FT_HANDLE handle = nullptr;
    ASSERT_EQ(backend_->FT_OpenEx("AMP00001", FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_OK);
    EXPECT_TRUE(ConfigureAndPoll(handle));
    EXPECT_EQ(backend_->FT_Close(handle), FT_OK);
}

TEST(D2xxSystemTest, TheProgramUsesTheRealDevicesWhenNoSimulatorIsNamed) {
    const test::ScopedEnv noSimulator(kFtdiSimVariable, "");
    const std::unique_ptr<D2xx> d2xx = MakeSystemD2xx();
    EXPECT_NE(dynamic_cast<D2xxSystemBackend*>(d2xx.get()), nullptr);
}

}  // namespace
}  // namespace rcterm
