#pragma once

#include <filesystem>
#include <string>

namespace rcterm {

// The first line of a small sysfs attribute without surrounding blanks, or empty when there is
// none.
std::string ReadSysfsAttribute(const std::filesystem::path& file);

}  // namespace rcterm
