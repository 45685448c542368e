#include "platform/ftdi_tty_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace rcterm {
namespace {

namespace fs = std::filesystem;

// A sysfs tree as the kernel lays it out for USB serial adapters.
class FakeSysfs {
  public:
    FakeSysfs() {
        fs::create_directories(folder_.Path() / "bus/usb-serial/devices");
        fs::create_directories(folder_.Path() / "bus/usb-serial/drivers/ftdi_sio");
        fs::create_directories(folder_.Path() / "bus/usb-serial/drivers/pl2303");
    }

    std::string Root() const { return folder_.Path().string(); }

    // A USB device at port usbPort with one interface whose serial port is tty.
    void AddAdapter(const std::string& usbPort, const std::string& tty, const std::string& driver,
                    const std::string& vendor, const std::string& serial, int devnum) {
        const fs::path usb = folder_.Path() / "devices/pci0000:00/usb1" / usbPort;
        const fs::path port = usb / (usbPort + ":1.0") / tty;
        fs::create_directories(port);
        Write(usb / "idVendor", vendor + "\n");
        Write(usb / "idProduct", "6001\n");
        Write(usb / "product", "FT232R USB UART\n");
        Write(usb / "busnum", "1\n");
        Write(usb / "devnum", std::to_string(devnum) + "\n");
        if (!serial.empty()) {
            Write(usb / "serial", serial + "\n");
        }
        fs::create_symlink(folder_.Path() / "bus/usb-serial/drivers" / driver, port / "driver");
        fs::create_symlink(port, folder_.Path() / "bus/usb-serial/devices" / tty);
    }

  private:
    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file) << text;
    }

    test::TempFolder folder_{"rcterm-sysfs"};
};

TEST(FtdiTtyListTest, ListsTheFtdiTtysInTheOrderOfTheirNumbers) {
    FakeSysfs sysfs;
    sysfs.AddAdapter("1-2", "ttyUSB10", "ftdi_sio", "0403", "AMP00002", 7);
    sysfs.AddAdapter("1-1", "ttyUSB2", "ftdi_sio", "0403", "AMP00001", 5);
    sysfs.AddAdapter("1-3", "ttyUSB0", "pl2303", "067b", "PL0001", 6);   // another maker's chip
    sysfs.AddAdapter("1-4", "ttyUSB1", "ftdi_sio", "0403", "", 8);       // no serial number
    sysfs.AddAdapter("1-5", "ttyUSB3", "ftdi_sio", "1234", "OTHER", 9);  // another vendor id

    const std::vector<FtdiTty> ttys = ListFtdiTtys(sysfs.Root());
    ASSERT_EQ(ttys.size(), 3U);
    EXPECT_EQ(ttys[0].ttyName, "ttyUSB1");
    EXPECT_EQ(ttys[0].serialNumber, "");
    EXPECT_EQ(ttys[1].ttyName, "ttyUSB2");
    EXPECT_EQ(ttys[1].devicePath, "/dev/ttyUSB2");
    EXPECT_EQ(ttys[1].serialNumber, "AMP00001");
    EXPECT_EQ(ttys[1].description, "FT232R USB UART");
    EXPECT_EQ(ttys[1].product, 0x6001);
    EXPECT_EQ(ttys[1].bus, 1);
    EXPECT_EQ(ttys[1].address, 5);
    EXPECT_EQ(ttys[2].ttyName, "ttyUSB10");
    EXPECT_EQ(ttys[2].serialNumber, "AMP00002");
}

TEST(FtdiTtyListTest, NoUsbSerialFolderListsNothing) {
    test::TempFolder empty("rcterm-sysfs");
    EXPECT_TRUE(ListFtdiTtys(empty.Path().string()).empty());
}

}  // namespace
}  // namespace rcterm
