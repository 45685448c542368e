#include "platform/serial_device_info.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/com_port_path.h"
#include "platform/port_address_file.h"
#include "platform/sysfs_attribute.h"

namespace rcterm {

namespace {

namespace fs = std::filesystem;

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string GroupName(gid_t gid) {
    // getgrgid_r: the window thread is not the only one in the program.
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return {};
    }
    return found->gr_name;
}

std::string UserName(uid_t uid) {
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return {};
    }
    return found->pw_name;
}

// Whether the group database lists this user in gid: usermod takes effect only at the next
// login, so the groups of this process may not have it yet.
bool UserListedInGroup(gid_t gid) {
    const std::string user = UserName(getuid());
    if (user.empty()) {
        return false;
    }
    std::vector<gid_t> groups(64);
    int count = static_cast<int>(groups.size());
    if (getgrouplist(user.c_str(), getgid(), groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (getgrouplist(user.c_str(), getgid(), groups.data(), &count) < 0) {
            return false;
        }
    }
    groups.resize(static_cast<std::size_t>(count));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

std::string Joined(const std::string& maker, const std::string& product) {
    if (maker.empty() || product.rfind(maker, 0) == 0) {
        return product;
    }
    if (product.empty()) {
        return maker;
    }
    return maker + " " + product;
}

// A USB tty's device is the adapter's interface (ttyACM) or a port below it (ttyUSB); the
// maker, product and serial number belong to the USB device one or two levels up.
void ReadUsbAttributes(const DeviceLookup& lookup, const std::string& ttyName,
                       SerialDeviceInfo& info) {
    std::error_code ec;
    const fs::path device =
        fs::canonical(fs::path(lookup.sysfsRoot) / "class" / "tty" / ttyName / "device", ec);
    if (ec) {
        return;
    }
    for (const fs::path& usb : {device.parent_path(), device.parent_path().parent_path()}) {
        const std::string maker = ReadSysfsAttribute(usb / "manufacturer");
        const std::string product = ReadSysfsAttribute(usb / "product");
        const std::string serial = ReadSysfsAttribute(usb / "serial");
        if (!maker.empty() || !product.empty() || !serial.empty()) {
            info.maker = maker;
            info.product = product;
            info.description = Joined(maker, product);
            info.serialNumber = serial;
            return;
        }
    }
}

// A serial-core port with no UART behind it still has its node; its type reads 0.
bool UartMissing(const DeviceLookup& lookup, const std::string& ttyName) {
    return ReadSysfsAttribute(fs::path(lookup.sysfsRoot) / "class" / "tty" / ttyName / "type") ==
           "0";
}

// "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0" reads as "FTDI FT232R USB UART A1B2C3".
std::string DescriptionOfByIdName(std::string name) {
    if (const auto dash = name.find('-'); dash != std::string::npos && dash < 5) {
        name.erase(0, dash + 1);
    }
    if (const auto suffix = name.rfind("-if"); suffix != std::string::npos) {
        name.erase(suffix);
    }
    std::replace(name.begin(), name.end(), '_', ' ');
    return Trimmed(name);
}

std::string ByIdDescription(const DeviceLookup& lookup, const std::string& device) {
    std::error_code ec;
    fs::directory_iterator it(lookup.byIdFolder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code entryError;
        if (fs::canonical(it->path(), entryError) == fs::path(device) && !entryError) {
            return DescriptionOfByIdName(it->path().filename().string());
        }
    }
    return {};
}

// A dangling link tells what it led to; a by-id name also tells which adapter that was.
void NoteMissingTarget(const DeviceLookup& lookup, SerialDeviceInfo& info) {
    const std::string target = DeviceBehind(info.path);
    if (target == info.path) {
        return;
    }
    info.missingTarget = target;
    fs::path byId = fs::path(lookup.byIdFolder).lexically_normal();
    if (!byId.has_filename()) {
        byId = byId.parent_path();  // written with a trailing slash
    }
    const fs::path former(target);
    if (former.parent_path() == byId) {
        info.description = DescriptionOfByIdName(former.filename().string());
    }
}

bool MayOpen(const DeviceLookup& lookup, const std::string& path) {
    if (lookup.mayOpen) {
        return lookup.mayOpen(path);
    }
    return access(path.c_str(), R_OK | W_OK) == 0;
}

// Names a group only where joining it would help: the group may read and write, and not
// everybody may. Something else refuses a device that everybody may use (an ACL, a policy).
std::string NoPermissionText(const SerialDeviceInfo& info) {
    if (!info.othersMayReadWrite) {
        if (info.groupMayReadWrite && !info.group.empty()) {
            return info.listedInGroup ? "no permission: log in again to use the group " + info.group
                                      : "no permission: join the group " + info.group;
        }
        if (info.ownerMayReadWrite && !info.owner.empty()) {
            return "no permission: only " + info.owner + " may open it";
        }
    }
    return "no permission to open it";
}

// The opener reads a server entry's first line as the address, so the entry is judged by that
// line alone; an unreadable file would only show as an empty line there.
void DescribeServerEntry(const std::string& line, SerialDeviceInfo& info) {
    info.networkEntry = true;
    info.addressLine = line;
    if (access(info.path.c_str(), R_OK) != 0) {
        info.addressError = "cannot read it: " + std::generic_category().message(errno);
        return;
    }
    info.server = ParseNetworkAddress(line, &info.addressError);
}

}  // namespace

SerialDeviceInfo DescribeComPort(int n, const DeviceLookup& lookup) {
    return DescribeSerialDevice(ComPortDevicePath(n), lookup);
}

SerialDeviceInfo DescribeSerialDevice(const std::string& path, const DeviceLookup& lookup) {
    SerialDeviceInfo info;
    info.path = path;
    if (info.path.empty()) {
        return info;
    }
    if (const std::optional<std::string> line = PortAddressLine(info.path)) {
        DescribeServerEntry(*line, info);
        return info;
    }
    struct stat status {};
    if (stat(info.path.c_str(), &status) != 0) {
        NoteMissingTarget(lookup, info);
        return info;
    }
    std::error_code ec;
    info.device = fs::canonical(info.path, ec).string();
    const std::string ttyName = fs::path(info.device).filename().string();
    info.present = !ec && !UartMissing(lookup, ttyName);
    if (!info.present) {
        return info;
    }
    info.characterDevice = S_ISCHR(status.st_mode);
    info.mayOpen = MayOpen(lookup, info.path);
    info.owner = UserName(status.st_uid);
    info.group = GroupName(status.st_gid);
    info.ownerMayReadWrite = (status.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
    info.groupMayReadWrite = (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    info.othersMayReadWrite = (status.st_mode & (S_IROTH | S_IWOTH)) == (S_IROTH | S_IWOTH);
    info.listedInGroup =
        !info.mayOpen && info.groupMayReadWrite && UserListedInGroup(status.st_gid);
    ReadUsbAttributes(lookup, ttyName, info);
    if (info.description.empty()) {
        info.description = ByIdDescription(lookup, info.device);
    }
    return info;
}

std::string SerialDeviceText(const SerialDeviceInfo& info) {
    if (info.path.empty()) {
        return "no port: the link cannot be opened";
    }
    if (info.networkEntry) {
        return info.path + "\n" + (info.server ? info.server->Text() : info.addressError);
    }
    std::string state;
    if (!info.present) {
        state = "not present";
    } else if (!info.characterDevice || !info.mayOpen) {
        state = AccessText(info);
    } else {
        std::string about = info.description;
        if (!info.serialNumber.empty()) {
            about += (about.empty() ? "serial " : ", serial ") + info.serialNumber;
        }
        const std::string device = info.device == info.path ? std::string() : info.device;
        if (!device.empty() && !about.empty()) {
            state = device + ": " + about;
        } else if (!device.empty() || !about.empty()) {
            state = device + about;
        } else {
            state = "present";
        }
    }
    return info.path + "\n" + state;
}

std::string AccessText(const SerialDeviceInfo& info) {
    if (info.networkEntry) {
        return info.server ? "network server" : "no valid address";
    }
    if (!info.missingTarget.empty()) {
        return "unplugged";
    }
    if (!info.present) {
        return "not present";
    }
    if (!info.characterDevice) {
        return "not a serial device";
    }
    if (!info.mayOpen) {
        return NoPermissionText(info);
    }
    return "yes";
}

}  // namespace rcterm
