#pragma once

#include <filesystem>
#include <string>

namespace rcterm {

// File names travel through the windows and the messages as UTF-8 text. These convert between
// that text and a path without the system's code page, so a name with any letters opens on
// every system.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace rcterm
