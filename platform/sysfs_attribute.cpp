/*
 * Reads only the first line and trims spaces, tabs, CR and LF from both ends; an unreadable file
 * leaves line empty, so it yields an empty string.
 */
#include "platform/sysfs_attribute.h"

#include <fstream>

namespace rcterm {

std::string ReadSysfsAttribute(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    const auto first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = line.find_last_not_of(" \t\r\n");
    return line.substr(first, last - first + 1);
}

}  // namespace rcterm
