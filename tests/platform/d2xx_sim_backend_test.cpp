#include "platform/d2xx_sim_backend.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/system_d2xx.h"
#include "sim/amp_simulator.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace rcterm {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const Bytes kUsbPoll = {0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x80, 0x80};

// Two simulators as FTDI devices of one folder, made in the opposite order of their names, and
// the entries a folder may hold beside them.
class D2xxSimBackendTest : public testing::Test {
  protected:
    D2xxSimBackendTest()
        : second_(Options("AMP00002")), first_(Options("AMP00001")), backend_(folder_.Path()) {
        second_.start();
        first_.start();
        std::ofstream(folder_.Path() / "AMP00002.flags") << "0x2\n";
        fs::create_symlink("/dev/pts/rcterm-gone", folder_.Path() / "AMP00000");  // unplugged
    }

    sim::SimOptions Options(const std::string& serial) const {
        return sim::SimOptions{.ftdiSimFolder = folder_.Path().string(), .ftdiSerial = serial};
    }

    // Polls through handle and tells which simulator answered.
    const sim::AmpSimulator* Answerer(FT_HANDLE handle) {
        const std::size_t firstBefore = first_.pollCount();
        std::uint32_t moved = 0;
        EXPECT_EQ(backend_.FT_SetTimeouts(handle, 1200, 1200), FT_OK);
        EXPECT_EQ(backend_.FT_Write(handle, kUsbPoll.data(), 8, &moved), FT_OK);
        std::array<std::uint8_t, 3> sync{};
        EXPECT_EQ(backend_.FT_Read(handle, sync.data(), 3, &moved), FT_OK);
        EXPECT_EQ(moved, 3u);
        return first_.pollCount() > firstBefore ? &first_ : &second_;
    }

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
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.handle, nullptr);
    ASSERT_EQ(backend_.FT_GetDeviceInfoDetail(1, &info), FT_OK);
    EXPECT_EQ(info.serialNumber, "AMP00002");
    EXPECT_EQ(info.flags, 2u);
    EXPECT_EQ(backend_.FT_GetDeviceInfoDetail(2, &info), FT_DEVICE_NOT_FOUND);
}

TEST_F(D2xxSimBackendTest, OpensByIndexAndBySerialNumber) {
    FT_HANDLE byIndex = nullptr;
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
    EXPECT_EQ(backend_.FT_OpenEx("AMP00009", FT_OPEN_BY_SERIAL_NUMBER, &handle),
              FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(backend_.FT_OpenEx("AMP00000", FT_OPEN_BY_SERIAL_NUMBER, &handle),
              FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(backend_.FT_Open(2, &handle), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(handle, nullptr);

    ASSERT_EQ(backend_.FT_Open(0, &handle), FT_OK);
    FT_HANDLE again = nullptr;
    EXPECT_EQ(backend_.FT_OpenEx("AMP00001", FT_OPEN_BY_SERIAL_NUMBER, &again),
              FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(backend_.FT_Open(0, &again), FT_DEVICE_NOT_OPENED);
    std::uint32_t count = 0;
    FtDeviceInfo info;
    ASSERT_EQ(backend_.FT_CreateDeviceInfoList(&count), FT_OK);
    ASSERT_EQ(backend_.FT_GetDeviceInfoDetail(0, &info), FT_OK);
    EXPECT_EQ(info.handle, handle);

    ASSERT_EQ(backend_.FT_Close(handle), FT_OK);
    std::uint8_t byte = 0;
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

TEST_F(D2xxSimBackendTest, SystemBackendIsTheSimulationWhenTheVariableIsSet) {
    {
        const test::ScopedEnv env(kFtdiSimVariable, folder_.Path().string());
        const std::unique_ptr<D2xx> d2xx = MakeSystemD2xx();
        ASSERT_NE(d2xx, nullptr);
        std::uint32_t count = 0;
        ASSERT_EQ(d2xx->FT_CreateDeviceInfoList(&count), FT_OK);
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
