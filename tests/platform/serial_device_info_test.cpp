/*
 * Tests how a COM number becomes the text shown for its device. Each parameterized case builds
 * links and files under a temporary config: the ports folder, the by-id folder and a fake sysfs.
 * DescribeComPort then resolves the entry through a DeviceLookup built from those folders,
 * SerialDeviceText renders the result, and the text is compared with the string the case's arrange
 * returned. A second group fills SerialDeviceInfo by hand to check the permission wording by mode
 * and group, and a last test reads owner and mode from a real FIFO. arrange must run before
 * DescribeComPort, since it creates the files and may replace lookup.mayOpen.
 */
#include "platform/serial_device_info.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/temp_config.h"

namespace rcterm {
namespace {

namespace fs = std::filesystem;
using test::TempConfig;

// Returns the name of the user owning path, or an empty string when that uid has no passwd entry;
// a failed stat is recorded as a test failure but the zeroed status is still used.
std::string OwnerOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    const passwd* entry = getpwuid(status.st_uid);
    return entry != nullptr ? entry->pw_name : "";
}

// Creates any missing parent folders first, so a case can write deep into the fake sysfs in one
// call; the written text always gets a trailing newline, which readers of these files must trim.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

// The USB device 1-1 of a fake sysfs under a root hub that has attributes of its own, so a
// lookup that climbs one level too far shows up.
void FakeUsbDevice(const fs::path& sysfs) {
    const fs::path hub = sysfs / "devices" / "usb1";
    WriteFile(hub / "manufacturer", "Linux 6.1.0 xhci-hcd");
    WriteFile(hub / "product", "xHCI Host Controller");
    // Only 1-1 holds the attributes the expected texts name; the interface folder 1-1:1.0 and its
    // ttyUSB0 have none, so a lookup must climb from either of them to 1-1 and stop there.
    WriteFile(hub / "1-1" / "manufacturer", "FTDI");
    WriteFile(hub / "1-1" / "product", "FT232R USB UART");
    WriteFile(hub / "1-1" / "serial", "A1B2C3");
    fs::create_directories(hub / "1-1" / "1-1:1.0" / "ttyUSB0");
}

// name becomes the test-name suffix through the lambda of INSTANTIATE_TEST_SUITE_P; comNumber is
// what DescribeComPort is asked about.
struct TextCase {
    const char* name;
    int comNumber;
    // Prepares the folders; returns the expected text.
    std::function<std::string(const TempConfig&, DeviceLookup&)> arrange;
};

// gtest builds a new fixture for each case, so each case has its own TempConfig and the links of
// one case never reach another.
class SerialDeviceText : public testing::TestWithParam<TextCase> {
  protected:
    TempConfig config_;
};

TEST_P(SerialDeviceText, Describes) {
    // mayOpen starts empty; only NoPermissionThoughEverybodyMay sets it, through the reference
    // that arrange receives.
    DeviceLookup lookup{config_.Sysfs().string(), config_.ById().string(), {}};
    const std::string expected = GetParam().arrange(config_, lookup);
    // The rcterm:: prefix is needed because inside this test body the unqualified name
    // SerialDeviceText finds the fixture class, not the function.
    EXPECT_EQ(rcterm::SerialDeviceText(DescribeComPort(GetParam().comNumber, lookup)), expected);
}

// The path of entry com<n> in the ports folder, without zero padding; n = 13 gives Ports()/com13.
std::string Com(const TempConfig& config, int n) {
    return (config.Ports() / ("com" + std::to_string(n))).string();
}

// With no entry at all, COM n falls back to /dev/ttyS(n-1), so COM 200 shows /dev/ttyS199; COM 0
// stands for no port chosen.
const TextCase kTextCases[] = {
    {"NoPort", 0,
     [](const TempConfig&, DeviceLookup&) {
         return std::string("no port: the link cannot be opened");
     }},
    {"NoEntryAndNoDevice", 200,
     [](const TempConfig&, DeviceLookup&) { return std::string("/dev/ttyS199\nnot present"); }},
    {"DanglingEntry", 13,
     [](const TempConfig& config, DeviceLookup&) {
         // The by-id name is never created, so the entry dangles and the port reads as not
         // present.
         TempConfig::Link(Com(config, 13), config.ById() / "usb-unplugged-if00-port0");
         return Com(config, 13) + "\nnot present";
     }},
    {"DeviceWithoutDetails", 12,
     [](const TempConfig& config, DeviceLookup&) {
         // /dev/null is a character device on any machine; with no sysfs entry for it, the text
         // shows only the target.
         TempConfig::Link(Com(config, 12), "/dev/null");
         return Com(config, 12) + "\n/dev/null";
     }},
    {"SerialCorePortWithoutUart", 12,
     [](const TempConfig& config, DeviceLookup&) {
         TempConfig::Link(Com(config, 12), "/dev/null");
         // The same link now reads as not present once sysfs gives its tty the type 0.
         WriteFile(config.Sysfs() / "class" / "tty" / "null" / "type", "0");
         return Com(config, 12) + "\nnot present";
     }},
    {"NotACharacterDevice", 3,
     [](const TempConfig& config, DeviceLookup&) {
         fs::create_directories(config.Root() / "folder");
         // A folder is neither a character device nor a regular file, so it names neither a device
         // nor a server.
         TempConfig::Link(Com(config, 3), config.Root() / "folder");
         return Com(config, 3) + "\nnot a serial device";
     }},
    // A regular file names a serial-over-network server on its first line, also behind a link.
    {"NetworkServer", 5,
     [](const TempConfig& config, DeviceLookup&) {
         // Spaces and the CR around the first line are trimmed, and the second line is ignored.
         WriteFile(Com(config, 5), " rfc2217://[::1]:7000 \r\nsecond line");
         return Com(config, 5) + "\nrfc2217://[::1]:7000";
     }},
    {"NetworkServerBehindALink", 5,
     [](const TempConfig& config, DeviceLookup&) {
         WriteFile(config.Root() / "site-a", "tcp://site-a.example:4001");
         TempConfig::Link(Com(config, 5), config.Root() / "site-a");
         return Com(config, 5) + "\ntcp://site-a.example:4001";
     }},
    {"NetworkServerWithAMistakenAddress", 5,
     [](const TempConfig& config, DeviceLookup&) {
         WriteFile(Com(config, 5), "tcp://site-a.example");
         return Com(config, 5) +
                "\n'tcp://site-a.example' is not a network address: the port is missing "
                "(HOST:PORT)";
     }},
    {"NetworkServerWithAnEmptyFile", 5,
     [](const TempConfig& config, DeviceLookup&) {
         // WriteFile still adds a newline, but the address read is empty, so the scheme check
         // fails before the port check.
         WriteFile(Com(config, 5), "");
         return Com(config, 5) +
                "\n'' is not a network address: it must start with rfc2217:// or tcp://";
     }},
    {"NoPermissionThoughEverybodyMay", 4,
     [](const TempConfig& config, DeviceLookup& lookup) {
         TempConfig::Link(Com(config, 4), "/dev/null");
         // The lookup refuses only paths containing com4, which the entry path does and /dev/null
         // does not; since the mode of /dev/null lets everyone in, the text falls back to the
         // generic wording.
         lookup.mayOpen = [](const std::string& path) {
             return path.find("com4") == std::string::npos;
         };
         return Com(config, 4) + "\nno permission to open it";
     }},
    {"SysfsOfAPortBelowTheInterface", 4,
     [](const TempConfig& config, DeviceLookup&) {
         // The entry reaches /dev/null through a by-id link, and the device of sysfs tty null is
         // ttyUSB0, two levels below the USB device 1-1.
         TempConfig::Link(config.ById() / "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
                          "/dev/null");
         TempConfig::Link(Com(config, 4),
                          config.ById() / "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
         FakeUsbDevice(config.Sysfs());
         TempConfig::Link(config.Sysfs() / "class" / "tty" / "null" / "device",
                          config.Sysfs() / "devices" / "usb1" / "1-1" / "1-1:1.0" / "ttyUSB0");
         return Com(config, 4) + "\n/dev/null: FTDI FT232R USB UART, serial A1B2C3";
     }},
    {"SysfsOfAnInterface", 4,
     [](const TempConfig& config, DeviceLookup&) {
         TempConfig::Link(Com(config, 4), "/dev/null");
         FakeUsbDevice(config.Sysfs());
         // This time the device link points at the interface itself, one level below 1-1.
         TempConfig::Link(config.Sysfs() / "class" / "tty" / "null" / "device",
                          config.Sysfs() / "devices" / "usb1" / "1-1" / "1-1:1.0");
         return Com(config, 4) + "\n/dev/null: FTDI FT232R USB UART, serial A1B2C3";
     }},
    {"ByIdNameWithoutSysfs", 4,
     [](const TempConfig& config, DeviceLookup&) {
         // The entry links straight to /dev/null, yet the by-id name pointing at the same device
         // supplies the details; they are joined by spaces, without the label serial.
         TempConfig::Link(config.ById() / "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
                          "/dev/null");
         TempConfig::Link(Com(config, 4), "/dev/null");
         return Com(config, 4) + "\n/dev/null: FTDI FT232R USB UART A1B2C3";
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SerialDeviceText, testing::ValuesIn(kTextCases),
                         [](const auto& test) { return std::string(test.param.name); });

// What a user who may not open the device is told, by who the device's mode lets in.
TEST(SerialDevicePermission, NamesAGroupOnlyWhereJoiningItHelps) {
    // mode holds the owner, group and others digits; only the digit 6 counts as read-write,
    // anything else as no access.
    struct Case {
        const char* mode;
        const char* group;
        bool listedInGroup;
        const char* expected;
    };
    const Case cases[] = {
        {"660", "dialout", false, "no permission: join the group dialout"},
        {"660", "dialout", true, "no permission: log in again to use the group dialout"},
        {"600", "root", false, "no permission: only root may open it"},
        {"600", "dialout", false, "no permission: only root may open it"},
        {"666", "root", false, "no permission to open it"},  // something else refuses
        {"000", "root", false, "no permission to open it"},
    };
    for (const Case& c : cases) {
        SerialDeviceInfo info;
        info.path = info.device = "/dev/ttyUSB0";
        info.present = info.characterDevice = true;
        info.owner = "root";
        info.group = c.group;
        info.ownerMayReadWrite = c.mode[0] == '6';
        info.groupMayReadWrite = c.mode[1] == '6';
        info.othersMayReadWrite = c.mode[2] == '6';
        info.listedInGroup = c.listedInGroup;
        EXPECT_EQ(rcterm::SerialDeviceText(info), std::string("/dev/ttyUSB0\n") + c.expected)
            << "mode " << c.mode << ", group " << c.group;
    }
}

// The same facts read from a device only its owner may open; the test may run as root, who
// opens anything, so the refusal is the lookup's. A FIFO stands in for the device node: a
// regular file would name a network server.
TEST(SerialDevicePermission, OwnerGroupAndModeComeFromTheDevice) {
    TempConfig config;
    const fs::path device = config.Root() / "tty600";
    // fs::permissions then sets the mode exactly, whatever the umask took away from mkfifo's mode.
    ASSERT_EQ(mkfifo(device.c_str(), 0600), 0);
    fs::permissions(device, fs::perms::owner_read | fs::perms::owner_write);
    TempConfig::Link(Com(config, 4), device);
    // The lookup refuses every path, so the refusal does not depend on the user running the test.
    DeviceLookup lookup{config.Sysfs().string(), config.ById().string(),
                        [](const std::string&) { return false; }};

    SerialDeviceInfo info = DescribeComPort(4, lookup);
    EXPECT_EQ(info.owner, OwnerOf(device.string()));
    EXPECT_TRUE(info.ownerMayReadWrite);
    EXPECT_FALSE(info.groupMayReadWrite);
    EXPECT_FALSE(info.othersMayReadWrite);
    info.characterDevice = true;  // the FIFO stands in for the device node
    // With read-write for the owner only, the text names the owner, as the case with mode 600 in
    // the table does for root.
    EXPECT_EQ(rcterm::SerialDeviceText(info),
              Com(config, 4) + "\nno permission: only " + info.owner + " may open it");
}

}  // namespace
}  // namespace rcterm
