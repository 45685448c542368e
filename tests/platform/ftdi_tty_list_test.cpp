/*
 * Checks that ListFtdiTtys keeps only adapters with the ftdi_sio driver and vendor 0403, including
 * those with no serial number. It orders them by the number in their tty name, and builds each
 * device path under /dev unless another folder is given.
 */
#include "platform/ftdi_tty_list.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_sysfs.h"
#include "support/temp_folder.h"

namespace rcterm {
namespace {

using test::FakeSysfs;

TEST(FtdiTtyListTest, ListsTheFtdiTtysInTheOrderOfTheirNumbers) {
    FakeSysfs sysfs;
    sysfs.AddAdapter("1-2", "ttyUSB10", "ftdi_sio", "0403", "AMP00002", 7);
    sysfs.AddAdapter("1-1", "ttyUSB2", "ftdi_sio", "0403", "AMP00001", 5);
    sysfs.AddAdapter("1-3", "ttyUSB0", "pl2303", "067b", "PL0001", 6);   // another maker's chip
    sysfs.AddAdapter("1-4", "ttyUSB1", "ftdi_sio", "0403", "", 8);       // no serial number
    sysfs.AddAdapter("1-5", "ttyUSB3", "ftdi_sio", "1234", "OTHER", 9);  // another vendor id

    const std::vector<FtdiTty> ttys = ListFtdiTtys(sysfs.Root());
    // Five adapters go in, and the pl2303 one and the one with vendor 1234 are dropped, so three
    // remain.
    ASSERT_EQ(ttys.size(), 3U);
    // ttyUSB1 comes first because 1 < 2 < 10, although "ttyUSB10" sorts before "ttyUSB2" as text.
    EXPECT_EQ(ttys[0].ttyName, "ttyUSB1");
    EXPECT_EQ(ttys[0].serialNumber, "");
    EXPECT_EQ(ttys[1].ttyName, "ttyUSB2");
    EXPECT_EQ(ttys[1].devicePath, "/dev/ttyUSB2");
    EXPECT_EQ(ttys[1].serialNumber, "AMP00001");
    EXPECT_EQ(ttys[1].description, "FT232R USB UART");
    EXPECT_EQ(ttys[1].product, 0x6001);
    EXPECT_EQ(ttys[1].bus, 1);
    // The last AddAdapter argument, 5, comes back as the address.
    EXPECT_EQ(ttys[1].address, 5);
    EXPECT_EQ(ttys[2].ttyName, "ttyUSB10");
    EXPECT_EQ(ttys[2].serialNumber, "AMP00002");
    // The second argument replaces /dev as the folder that device paths are built in.
    EXPECT_EQ(ListFtdiTtys(sysfs.Root(), "/tmp/devices")[1].devicePath, "/tmp/devices/ttyUSB2");
}

TEST(FtdiTtyListTest, NoUsbSerialFolderListsNothing) {
    test::TempFolder empty("rcterm-sysfs");
    // A root with no USB serial folder yields an empty list, not an error.
    EXPECT_TRUE(ListFtdiTtys(empty.Path().string()).empty());
}

}  // namespace
}  // namespace rcterm
