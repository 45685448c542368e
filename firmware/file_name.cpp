/*
 * Copies the bytes through std::u8string both ways, so paths and UTF-8 text convert without the
 * system's code page.
 */
#include "firmware/file_name.h"

namespace rcterm {

std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace rcterm
