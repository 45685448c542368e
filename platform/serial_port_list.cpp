#include "platform/serial_port_list.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "link/com_numbers.h"
#include "platform/com_port_path.h"
#include "platform/port_folder.h"
#include "platform/sysfs_attribute.h"

namespace rcterm {

namespace {

namespace fs = std::filesystem;

// The ttys of sysfs that stand for hardware: they have a device, and a serial-core port has a
// UART behind it (its type is not 0). Virtual consoles and the like have no device.
std::vector<std::string> HardwareTtys(const DeviceLookup& lookup) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(fs::path(lookup.sysfsRoot) / "class" / "tty", ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code entryError;
        if (!fs::exists(it->path() / "device", entryError) ||
            ReadSysfsAttribute(it->path() / "type") == "0") {
            continue;
        }
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The numbers that the ports folder's entries give, whatever they lead to.
std::set<int> NumberedEntries() {
    std::set<int> numbers;
    std::error_code ec;
    fs::directory_iterator it(PortsFolder(), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (const int n = ComNumberOfEntry(it->path().filename().string()); n != 0) {
            numbers.insert(n);
        }
    }
    return numbers;
}

// COM n is /dev/ttyS<n-1> where the ports folder has no entry comN.
int DefaultComNumber(const std::string& ttyName) {
    if (ttyName.size() < 5 || ttyName.compare(0, 4, "ttyS") != 0) {
        return kNoComPort;
    }
    int index = 0;
    const char* first = ttyName.data() + 4;
    const char* last = ttyName.data() + ttyName.size();
    const auto [end, error] = std::from_chars(first, last, index);
    if (error != std::errc() || end != last || index < 0 || index >= kHighestComNumber) {
        return kNoComPort;
    }
    return index + 1;
}

PortListEntry EntryOf(int number, const SerialDeviceInfo& info) {
    PortListEntry entry;
    entry.number = number;
    entry.access = AccessText(info);
    // Whether a server answers is left to the device line: the list never waits on the network.
    if (info.networkEntry) {
        entry.device = info.server ? info.server->Text()
                                   : (info.addressLine.empty() ? info.path : info.addressLine);
        entry.present = info.server.has_value();
        return entry;
    }
    if (!info.missingTarget.empty()) {
        entry.device = info.missingTarget;
    } else {
        entry.device = info.device.empty() ? info.path : info.device;
    }
    entry.maker = info.maker;
    // Without the USB device's own words, the by-id name tells the product.
    entry.product = info.maker.empty() && info.product.empty() ? info.description : info.product;
    entry.serialNumber = info.serialNumber;
    entry.present = info.present;
    return entry;
}

}  // namespace

std::vector<PortListEntry> ListSerialPorts(const DeviceLookup& lookup) {
    const std::vector<std::string> ttys = HardwareTtys(lookup);
    std::set<int> numbers = NumberedEntries();
    for (const std::string& name : ttys) {
        if (const int n = DefaultComNumber(name); n != kNoComPort) {
            numbers.insert(n);
        }
    }

    std::vector<PortListEntry> list;
    std::set<std::string> reached;
    for (const int n : numbers) {
        const SerialDeviceInfo info = DescribeComPort(n, lookup);
        if (info.present) {
            reached.insert(info.device);
        }
        list.push_back(EntryOf(n, info));
    }
    for (const std::string& name : ttys) {
        const SerialDeviceInfo info = DescribeSerialDevice("/dev/" + name, lookup);
        if (info.present && !reached.contains(info.device)) {
            reached.insert(info.device);
            list.push_back(EntryOf(kNoComPort, info));
        }
    }
    return list;
}

}  // namespace rcterm
