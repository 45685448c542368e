#include "platform/com_port_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace rcterm {
namespace {

namespace fs = std::filesystem;

// Points XDG_CONFIG_HOME and HOME at a fresh folder for one test.
class ComPortPath : public testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("rcterm-com-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "config" / "Dravik" / "ports");
        SaveAndSet("XDG_CONFIG_HOME", (root_ / "config").string());
        SaveAndSet("HOME", (root_ / "home").string());
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        fs::remove_all(root_);
    }
    void SaveAndSet(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::string Ports() const { return (root_ / "config" / "Dravik" / "ports").string(); }

    fs::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ComPortPath, WithoutAnEntryComNIsTtySOfNMinusOne) {
    EXPECT_EQ(ComPortDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(ComPortDevicePath(12), "/dev/ttyS11");
    EXPECT_EQ(ComPortDevicePath(256), "/dev/ttyS255");
}

TEST_F(ComPortPath, NoPortForZeroOrNegative) {
    EXPECT_EQ(ComPortDevicePath(0), "");
    EXPECT_EQ(ComPortDevicePath(-4), "");
}

TEST_F(ComPortPath, EntryOfThePortsFolderWinsEvenWhenItsTargetIsGone) {
    fs::create_symlink("/dev/null", Ports() + "/com12");
    fs::create_symlink("/dev/no-such-device", Ports() + "/com3");
    EXPECT_EQ(PortsFolder(), Ports());
    EXPECT_EQ(ComPortDevicePath(12), Ports() + "/com12");
    EXPECT_EQ(ComPortDevicePath(3), Ports() + "/com3");
    EXPECT_EQ(ComPortDevicePath(1), "/dev/ttyS0");
}

TEST_F(ComPortPath, FallsBackToHomeConfigWithoutXdgConfigHome) {
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(PortsFolder(), (root_ / "home" / ".config" / "Dravik" / "ports").string());
    setenv("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ(DravikConfigFolder(), (root_ / "home" / ".config" / "Dravik").string());
}

}  // namespace
}  // namespace rcterm
