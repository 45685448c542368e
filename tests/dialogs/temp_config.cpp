/*
 * Gives a test a private temporary tree: a fresh directory made by mkdtemp, with XDG_CONFIG_HOME
 * pointed at its "config" folder for the object's lifetime. The destructor restores or unsets the
 * variable and deletes the tree.
 */
#include "temp_config.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace rcterm::test {

namespace fs = std::filesystem;

TempConfig::TempConfig() {
    std::string pattern = (fs::temp_directory_path() / "rcterm-dialogs-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    root_ = name.data();
    // Saved so the destructor can restore it; when unset, the destructor unsets it.
    if (const char* old = std::getenv("XDG_CONFIG_HOME"); old != nullptr) {
        savedConfigHome_ = old;
    }
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
}

TempConfig::~TempConfig() {
    if (savedConfigHome_) {
        setenv("XDG_CONFIG_HOME", savedConfigHome_->c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

fs::path TempConfig::Ports() const {
    return root_ / "config" / "Dravik" / "ports";
}

fs::path TempConfig::ById() const {
    return root_ / "by-id";
}

fs::path TempConfig::Sysfs() const {
    return root_ / "sys";
}

// Creates missing parent folders first; create_symlink throws if the link cannot be made, for
// example when the path already exists.
void TempConfig::Link(const fs::path& path, const fs::path& target) {
    fs::create_directories(path.parent_path());
    fs::create_symlink(target, path);
}

}  // namespace rcterm::test
