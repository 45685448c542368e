#include "platform/port_folder.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>
#include <system_error>

#include "link/com_numbers.h"

namespace rcterm {

namespace {

namespace fs = std::filesystem;

// The device a path finally leads to, or empty when a link on the way is dangling.
std::string ResolvedTarget(const fs::path& path) {
    std::error_code ec;
    const fs::path target = fs::canonical(path, ec);
    return ec ? std::string() : target.string();
}

std::string Failure(const std::string& what, const std::error_code& ec) {
    return what + ": " + ec.message();
}

struct PortsFolderState {
    std::set<int> usedNumbers;
    std::set<std::string> reachedDevices;
};

// Numbers in use and devices already reached; an unreadable folder is a failure, a missing
// one is simply empty.
bool ReadPortsFolder(const fs::path& folder, PortsFolderState& state, AdapterNumbering& result) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec))) {
        return true;
    }
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const int n = ComNumberOfEntry(it->path().filename().string());
        if (n == 0) {
            continue;
        }
        state.usedNumbers.insert(n);
        if (const std::string target = ResolvedTarget(it->path()); !target.empty()) {
            state.reachedDevices.insert(target);
        }
    }
    if (ec) {
        result.errors.push_back(Failure("Cannot read the ports folder " + folder.string(), ec));
        return false;
    }
    return true;
}

struct Adapter {
    fs::path link;
    std::string device;
};

// The by-id links that lead to a character device, sorted by name so that the numbering does
// not depend on the order of the directory.
std::vector<Adapter> AttachedAdapters(const fs::path& byIdFolder, AdapterNumbering& result) {
    std::vector<Adapter> adapters;
    std::error_code ec;
    if (!fs::is_directory(byIdFolder, ec)) {
        return adapters;
    }
    fs::directory_iterator it(byIdFolder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code entryError;
        if (!it->is_symlink(entryError) || !it->is_character_file(entryError)) {
            continue;
        }
        if (std::string device = ResolvedTarget(it->path()); !device.empty()) {
            adapters.push_back({it->path(), std::move(device)});
        }
    }
    if (ec) {
        result.errors.push_back(Failure("Cannot read " + byIdFolder.string(), ec));
    }
    std::sort(adapters.begin(), adapters.end(),
              [](const Adapter& a, const Adapter& b) { return a.link < b.link; });
    return adapters;
}

// Links comN -> the adapter at the lowest free number and returns N, or 0 after a failure.
// Another copy of the program may take a number between our look and our link; such a number
// is skipped.
int LinkAtLowestFreeNumber(const fs::path& ports, const fs::path& adapter, std::set<int>& used,
                           AdapterNumbering& result) {
    for (int n = 1; n <= kHighestComNumber; ++n) {
        if (used.contains(n)) {
            continue;
        }
        used.insert(n);
        const fs::path entry = ports / ("com" + std::to_string(n));
        std::error_code ec;
        fs::create_symlink(adapter, entry, ec);
        if (!ec) {
            return n;
        }
        if (ec != std::errc::file_exists) {
            result.errors.push_back(Failure("Cannot make " + entry.string(), ec));
            return 0;
        }
    }
    result.errors.push_back("No free COM number for " + adapter.string());
    return 0;
}

}  // namespace

// Only the spelling that COM n opens counts: "com07" or "com300" are no COM port.
int ComNumberOfEntry(const std::string& name) {
    if (name.size() < 4 || name.compare(0, 3, "com") != 0 || name[3] == '0') {
        return 0;
    }
    int n = 0;
    const char* first = name.data() + 3;
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(first, last, n);
    if (error != std::errc() || end != last || n < 1 || n > kHighestComNumber) {
        return 0;
    }
    return n;
}

std::string SerialByIdFolder() {
    return "/dev/serial/by-id";
}

AdapterNumbering AssignNewAdapters(const std::string& byIdFolder, const std::string& portsFolder) {
    AdapterNumbering result;
    PortsFolderState state;
    const fs::path ports(portsFolder);
    if (!ReadPortsFolder(ports, state, result)) {
        return result;
    }
    for (const Adapter& adapter : AttachedAdapters(byIdFolder, result)) {
        if (state.reachedDevices.contains(adapter.device)) {
            continue;
        }
        std::error_code ec;
        fs::create_directories(ports, ec);
        if (ec) {
            result.errors.push_back(Failure("Cannot create the ports folder " + portsFolder, ec));
            return result;
        }
        const int n = LinkAtLowestFreeNumber(ports, adapter.link, state.usedNumbers, result);
        if (n == 0) {
            return result;
        }
        result.assigned.push_back(n);
        state.reachedDevices.insert(adapter.device);
    }
    return result;
}

}  // namespace rcterm
