#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rcterm {

// An FTDI device (vendor 0403) that the kernel's ftdi_sio driver serves as a tty.
struct FtdiTty {
    std::string ttyName;     // "ttyUSB0"
    std::string devicePath;  // "/dev/ttyUSB0": the node in the device folder
    std::string serialNumber;
    std::string description;  // the USB product string, e.g. "FT232R USB UART"
    std::uint16_t product = 0;
    // Where libusb finds the same device.
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
};

// The FTDI ttys of sysfs (sysfsRoot/bus/usb-serial/devices/ttyUSB*), in the order of their
// numbers, with their device nodes in deviceFolder; what libusb cannot read for lack of access,
// sysfs tells anybody.
std::vector<FtdiTty> ListFtdiTtys(const std::string& sysfsRoot = "/sys",
                                  const std::string& deviceFolder = "/dev");

}  // namespace rcterm
