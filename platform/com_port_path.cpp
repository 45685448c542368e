#include "platform/com_port_path.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/port_address_file.h"
#include "platform/user_folders.h"

namespace rcterm {

namespace {

bool EntryExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string DravikConfigFolder() {
    // A relative XDG_CONFIG_HOME is invalid by the base-directory rules and is ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base =
        (config != nullptr && config[0] == '/') ? std::string(config) : HomeFolder() + "/.config";
    return base + "/Dravik";
}

std::string PortsFolder() {
    return DravikConfigFolder() + "/ports";
}

std::string ComPortDevicePath(int n) {
    if (n < 1) {
        return {};
    }
    const std::string entry = PortsFolder() + "/com" + std::to_string(n);
    if (EntryExists(entry)) {
        return entry;
    }
    return "/dev/ttyS" + std::to_string(n - 1);
}

std::string DeviceBehind(const std::string& path) {
    namespace fs = std::filesystem;
    constexpr int kMaxLinks = 16;  // a loop of links ends here
    fs::path current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) {
            break;
        }
        const fs::path target = fs::read_symlink(current, ec);
        if (ec) {
            break;
        }
        current =
            target.is_absolute() ? target : (current.parent_path() / target).lexically_normal();
    }
    // An entry that is a file holding a server's address leads to that server.
    if (const std::optional<std::string> address = PortAddressLine(current.string());
        address && !address->empty()) {
        return *address;
    }
    return current.string();
}

}  // namespace rcterm
