/*
 * Finds FTDI serial ports by walking sysfs. Each entry of the usb-serial device folder is resolved
 * to its real path and kept only if its driver link names ftdi_sio and the USB device two levels
 * up has vendor 0403. Each kept port is then described from that USB device's attributes. The list
 * comes back sorted by the number in the tty name.
 */
#include "platform/ftdi_tty_list.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "platform/sysfs_attribute.h"

namespace rcterm {

namespace {

namespace fs = std::filesystem;

// A hexadecimal or decimal sysfs number; 0 when it does not read as one.
unsigned ReadNumber(const fs::path& file, int base) {
    const std::string text = ReadSysfsAttribute(file);
    unsigned value = 0;
    // Trailing text also gives 0: "0403" reads as 0x403 in base 16, while "0403x" reads as 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The number of "ttyUSB12", for ordering ttyUSB2 before ttyUSB10.
unsigned TtyNumber(const std::string& name) {
    // Reads digits from the first one on: "ttyUSB12" gives 12, and a name without digits gives 0.
    unsigned value = 0;
    const auto digits = name.find_first_of("0123456789");
    if (digits != std::string::npos) {
        std::from_chars(name.data() + digits, name.data() + name.size(), value);
    }
    return value;
}

}  // namespace

std::vector<FtdiTty> ListFtdiTtys(const std::string& sysfsRoot, const std::string& deviceFolder) {
    std::vector<FtdiTty> ttys;
    std::error_code ec;
    const fs::path folder = fs::path(sysfsRoot) / "bus" / "usb-serial" / "devices";
    // With the error code given, a missing folder leaves the loop empty instead of throwing.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const fs::path port = fs::canonical(entry.path(), ec);
        if (ec) {
            continue;
        }
        // A failed read_symlink gives an empty name, which fails the comparison as well, so both
        // cases skip the entry.
        if (fs::read_symlink(port / "driver", ec).filename() != "ftdi_sio" || ec) {
            continue;
        }
        // The port hangs below the USB interface, which hangs below the USB device.
        const fs::path usb = port.parent_path().parent_path();
        if (ReadNumber(usb / "idVendor", 16) != 0x0403) {
            continue;
        }
        FtdiTty tty;
        tty.ttyName = entry.path().filename().string();
        tty.devicePath = (fs::path(deviceFolder) / tty.ttyName).string();
        tty.serialNumber = ReadSysfsAttribute(usb / "serial");
        tty.description = ReadSysfsAttribute(usb / "product");
        tty.product = static_cast<std::uint16_t>(ReadNumber(usb / "idProduct", 16));
        tty.bus = static_cast<std::uint8_t>(ReadNumber(usb / "busnum", 10));
        tty.address = static_cast<std::uint8_t>(ReadNumber(usb / "devnum", 10));
        ttys.push_back(std::move(tty));
    }
    // std::sort is not stable, so two names with the same number may come out in either order.
    std::sort(ttys.begin(), ttys.end(), [](const FtdiTty& a, const FtdiTty& b) {
        return TtyNumber(a.ttyName) < TtyNumber(b.ttyName);
    });
    return ttys;
}

}  // namespace rcterm
