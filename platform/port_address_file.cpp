#include "platform/port_address_file.h"

#include <filesystem>
#include <fstream>

namespace rcterm {

namespace {

// An address is short; a long first line is not one, and is not read whole.
constexpr std::size_t kLongestLine = 1024;

}  // namespace

std::optional<std::string> PortAddressLine(const std::string& path) {
    std::error_code ec;
    // Only a regular file is opened: opening a device could move its lines or block.
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::string line;
    char c = 0;
    while (line.size() <= kLongestLine && file.get(c) && c != '\n') {
        line.push_back(c);
    }
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

}  // namespace rcterm
