/*
 * Checks how a COM port number becomes a device path: an entry named comN in the ports folder
 * under the config folder wins, otherwise COM n maps to /dev/ttyS(n-1). The fixture builds that
 * folder inside a temporary folder and points XDG_CONFIG_HOME and HOME there for each test. Other
 * tests follow an entry's links to the device behind it and check where the config folder is found
 * when XDG_CONFIG_HOME is missing or relative.
 */
#include "platform/com_port_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace rcterm {
namespace {

namespace fs = std::filesystem;

// Points XDG_CONFIG_HOME and HOME at a fresh folder for one test.
class ComPortPath : public testing::Test {
  protected:
    // The ports folder exists in every test, so a test only has to add entries to it.
    ComPortPath() { fs::create_directories(root_ / "config" / "Dravik" / "ports"); }

    std::string Ports() const { return (root_ / "config" / "Dravik" / "ports").string(); }

    // folder_ is declared before root_ and the ScopedEnv members, so it is built first and those
    // members can use its path.
    test::TempFolder folder_{"rcterm-com"};
    const fs::path root_ = folder_.Path();
    test::ScopedEnv configHome_{"XDG_CONFIG_HOME", (root_ / "config").string()};
    test::ScopedEnv home_{"HOME", (root_ / "home").string()};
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
    // com3 points at a missing device yet its entry is still returned; COM1 has no entry and falls
    // back to /dev/ttyS0.
    EXPECT_EQ(ComPortDevicePath(3), Ports() + "/com3");
    EXPECT_EQ(ComPortDevicePath(1), "/dev/ttyS0");
}

// A failure names the adapter the entry leads to, even when it is unplugged.
TEST_F(ComPortPath, DeviceBehindFollowsTheLinksAsFarAsTheyGo) {
    fs::create_directories(root_ / "by-id");
    // The relative target is resolved against the folder holding the link, so com4 leads to a
    // by-id folder beside the ports folder, which is never created, and that unresolved path is
    // what comes back.
    fs::create_symlink("../by-id/usb-gone-if00-port0", Ports() + "/com4");
    fs::create_symlink("/dev/null", root_ / "by-id" / "usb-here-if00-port0");
    fs::create_symlink(root_ / "by-id" / "usb-here-if00-port0", Ports() + "/com5");
    fs::create_symlink("com6", Ports() + "/com6");  // a loop ends somewhere, not never
    EXPECT_EQ(DeviceBehind(Ports() + "/com4"),
              (root_ / "config" / "Dravik" / "by-id" / "usb-gone-if00-port0").string());
    // com5 passes through two links and ends at /dev/null.
    EXPECT_EQ(DeviceBehind(Ports() + "/com5"), "/dev/null");
    EXPECT_EQ(DeviceBehind("/dev/ttyS3"), "/dev/ttyS3");
    // com6 links to itself; the result only has to be non-empty.
    EXPECT_FALSE(DeviceBehind(Ports() + "/com6").empty());
}

TEST_F(ComPortPath, FallsBackToHomeConfigWithoutXdgConfigHome) {
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(PortsFolder(), (root_ / "home" / ".config" / "Dravik" / "ports").string());
    // A relative XDG_CONFIG_HOME is ignored just like a missing one.
    setenv("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ(DravikConfigFolder(), (root_ / "home" / ".config" / "Dravik").string());
}

}  // namespace
}  // namespace rcterm
