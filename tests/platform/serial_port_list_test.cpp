#include "platform/serial_port_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_config.h"

namespace rcterm {
namespace {

namespace fs = std::filesystem;
using test::TempConfig;

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

// One line of the list as the test reads it: number, device, maker, product, serial, access.
std::string Line(const PortListEntry& port) {
    return std::to_string(port.number) + " | " + port.device + " | " + port.maker + " | " +
           port.product + " | " + port.serialNumber + " | " + port.access +
           (port.present ? "" : " | absent");
}

// The fake sysfs and by-id tree of one case. /dev/null and /dev/zero stand in for the ttys, as
// the only character devices every machine has; sysfs names them "null" and "zero".
class Tree {
  public:
    explicit Tree(const TempConfig& config) : config_(config) {}

    void Entry(int n, const fs::path& target) const {
        TempConfig::Link(config_.Ports() / ("com" + std::to_string(n)), target);
    }
    fs::path ById(const std::string& name) const { return config_.ById() / name; }
    // A tty of sysfs with its device; a serial-core port also has the type of its UART.
    void Tty(const std::string& name, const char* type = nullptr) const {
        fs::create_directories(Class(name) / "device");
        if (type != nullptr) {
            WriteFile(Class(name) / "type", type);
        }
    }
    // The tty as a USB serial adapter's port, below its interface, below the USB device.
    void UsbTty(const std::string& name, const std::string& serial) const {
        const fs::path usb = config_.Sysfs() / "devices" / "usb1" / ("1-" + serial);
        WriteFile(usb / "manufacturer", "FTDI");
        WriteFile(usb / "product", "FT232R USB UART");
        WriteFile(usb / "serial", serial);
        fs::create_directories(usb / "1-1:1.0" / "ttyUSB0");
        fs::create_directories(Class(name));
        TempConfig::Link(Class(name) / "device", usb / "1-1:1.0" / "ttyUSB0");
    }
    fs::path Root() const { return config_.Root(); }
    fs::path Ports() const { return config_.Ports(); }

  private:
    fs::path Class(const std::string& name) const {
        return config_.Sysfs() / "class" / "tty" / name;
    }
    const TempConfig& config_;
};

struct ListCase {
    const char* name;
    // Prepares the tree; returns the lines the list must show, in order.
    std::function<std::vector<std::string>(const Tree&, DeviceLookup&)> arrange;
};

class SerialPortList : public testing::TestWithParam<ListCase> {
  protected:
    TempConfig config_;
};

TEST_P(SerialPortList, Lists) {
    DeviceLookup lookup{config_.Sysfs().string(), config_.ById().string(), {}};
    const Tree tree(config_);
    const std::vector<std::string> expected = GetParam().arrange(tree, lookup);
    std::vector<std::string> shown;
    for (const PortListEntry& port : ListSerialPorts(lookup)) {
        shown.push_back(Line(port));
    }
    EXPECT_EQ(shown, expected);
}

const ListCase kListCases[] = {
    {"NothingAtAll", [](const Tree&, DeviceLookup&) { return std::vector<std::string>{}; }},
    {"PresentAdapterWithItsUsbDetails",
     [](const Tree& tree, DeviceLookup&) {
         tree.Entry(4, tree.ById("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"));
         TempConfig::Link(tree.ById("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"), "/dev/null");
         tree.UsbTty("null", "A1B2C3");
         return std::vector<std::string>{"4 | /dev/null | FTDI | FT232R USB UART | A1B2C3 | yes"};
     }},
    {"ProductFromTheByIdNameWithoutSysfs",
     [](const Tree& tree, DeviceLookup&) {
         TempConfig::Link(tree.ById("usb-Maker_Cable_X1-if00-port0"), "/dev/null");
         tree.Entry(2, "/dev/null");
         return std::vector<std::string>{"2 | /dev/null |  | Maker Cable X1 |  | yes"};
     }},
    {"UnpluggedAdaptersShowWhatTheyWere",
     [](const Tree& tree, DeviceLookup&) {
         tree.Entry(5, tree.ById("usb-FTDI_FT232R_USB_UART_A9Z8-if00-port0"));
         tree.Entry(6, tree.Root() / "dev" / "ttyUSB3");
         return std::vector<std::string>{
             "5 | " + tree.ById("usb-FTDI_FT232R_USB_UART_A9Z8-if00-port0").string() +
                 " |  | FTDI FT232R USB UART A9Z8 |  | unplugged | absent",
             "6 | " + (tree.Root() / "dev" / "ttyUSB3").string() +
                 " |  |  |  | unplugged | absent"};
     }},
    {"NoPermission",
     [](const Tree& tree, DeviceLookup& lookup) {
         tree.Entry(3, "/dev/null");
         lookup.mayOpen = [](const std::string&) { return false; };
         return std::vector<std::string>{"3 | /dev/null |  |  |  | no permission to open it"};
     }},
    {"UartPortsTakeTheirOwnNumberUnlessAnEntryHasIt",
     [](const Tree& tree, DeviceLookup&) {
         tree.Tty("ttyS200", "4");  // COM201, though this machine has no such node
         tree.Tty("ttyS201", "0");  // a serial-core port with no UART
         tree.Tty("ttyS202", "4");  // COM203 is taken by an entry: that wins
         tree.Entry(203, "/dev/zero");
         tree.Entry(7, tree.Root() / "folder");
         fs::create_directories(tree.Root() / "folder");
         return std::vector<std::string>{
             "7 | " + (tree.Root() / "folder").string() + " |  |  |  | not a serial device",
             "201 | /dev/ttyS200 |  |  |  | not present | absent",
             "203 | /dev/zero |  |  |  | yes"};
     }},
    {"PresentPortsWithoutANumberComeLast",
     [](const Tree& tree, DeviceLookup&) {
         tree.Tty("zero");
         tree.Tty("null");
         tree.Tty("ttyRCTERM9");  // no such node in /dev
         fs::create_directories(tree.Root() / "sys" / "class" / "tty" / "console");  // virtual
         tree.Entry(9, "/dev/null");
         TempConfig::Link(tree.Root() / "config" / "Dravik" / "ports" / "com09", "/dev/zero");
         return std::vector<std::string>{"9 | /dev/null |  |  |  | yes",
                                         "0 | /dev/zero |  |  |  | yes"};
     }},
    // A file in place of a device names a server: its address is the device; a mistaken one is
    // shown as written, so the user sees what to mend.
    {"NetworkServersShowTheirAddress",
     [](const Tree& tree, DeviceLookup&) {
         WriteFile(tree.Ports() / "com2", "tcp://192.0.2.7:4001");
         WriteFile(tree.Ports() / "com3", "rfc2217:/192.0.2.7:4002");
         WriteFile(tree.Ports() / "com4", "");
         return std::vector<std::string>{
             "2 | tcp://192.0.2.7:4001 |  |  |  | network server",
             "3 | rfc2217:/192.0.2.7:4002 |  |  |  | no valid address | absent",
             "4 | " + (tree.Ports() / "com4").string() + " |  |  |  | no valid address | absent"};
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SerialPortList, testing::ValuesIn(kListCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace rcterm
