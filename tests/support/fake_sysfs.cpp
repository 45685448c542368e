/*
 * Builds a throwaway directory laid out like sysfs. The constructor makes the usb-serial bus
 * folders and two driver folders. AddAdapter writes the attribute files of one USB device and
 * links its tty into place.
 */
#include "support/fake_sysfs.h"

#include <filesystem>
#include <fstream>

namespace rcterm::test {

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

}  // namespace

FakeSysfs::FakeSysfs() {
    fs::create_directories(folder_.Path() / "bus/usb-serial/devices");
    fs::create_directories(folder_.Path() / "bus/usb-serial/drivers/ftdi_sio");
    fs::create_directories(folder_.Path() / "bus/usb-serial/drivers/pl2303");
}

void FakeSysfs::AddAdapter(const std::string& usbPort, const std::string& tty,
                           const std::string& driver, const std::string& vendor,
                           const std::string& serial, int devnum) {
    // The tty sits under the interface folder usbPort:1.0; for example, port 1-2 with tty ttyUSB0
    // gives usb1/1-2/1-2:1.0/ttyUSB0.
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
    // The links point at driver folders made in the constructor, so other driver names give
    // dangling links. Adding the same tty twice throws, because the link already exists.
    fs::create_symlink(folder_.Path() / "bus/usb-serial/drivers" / driver, port / "driver");
    fs::create_symlink(port, folder_.Path() / "bus/usb-serial/devices" / tty);
}

}  // namespace rcterm::test
