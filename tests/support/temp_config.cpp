/*
 * Makes a temporary root and points the config home into it for the object's life.
 */
#include "support/temp_config.h"

namespace rcterm::test {

namespace fs = std::filesystem;

TempConfig::TempConfig()
    : folder_("rcterm-dialogs"),
      configHome_("XDG_CONFIG_HOME", (folder_.Path() / "config").string()) {}

fs::path TempConfig::Ports() const {
    return Root() / "config" / "Dravik" / "ports";
}

fs::path TempConfig::ById() const {
    return Root() / "by-id";
}

fs::path TempConfig::Sysfs() const {
    return Root() / "sys";
}

void TempConfig::Link(const fs::path& path, const fs::path& target) {
    fs::create_directories(path.parent_path());
    // This throws std::filesystem::filesystem_error on failure, for example when something already
    // exists at path.
    fs::create_symlink(target, path);
}

}  // namespace rcterm::test
