/*
 * Tests the symlinks AmpSimulator makes for its pseudo terminal: a comN entry in the ports folder
 * under the configuration home, and an entry named after the serial number in an FTDI folder. Each
 * entry is created at start and removed at stop. A stale link into /dev/pts is replaced; a regular
 * file or a link to anything else makes start throw and is left untouched. The fixture points
 * XDG_CONFIG_HOME at a per-process temporary folder and restores the previous value after each
 * test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "sim/amp_simulator.h"

namespace rcterm::sim {
namespace {

namespace fs = std::filesystem;

// Points the terminal's configuration folder at a private temporary folder.
class ComLinkTest : public testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps concurrent test runs apart.
        root_ = fs::temp_directory_path() / ("rcterm_sim_xdg_" + std::to_string(::getpid()));
        // Clears anything left by an earlier run with the same process id.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // The previous value is kept so TearDown can restore it, or unset the variable if there
        // was none.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            saved_ = old;
        }
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        fs::remove_all(root_);
    }
    // Where the simulator is expected to put its comN links.
    fs::path ports() const { return root_ / "Dravik" / "ports"; }

    fs::path root_;
    std::optional<std::string> saved_;
};

TEST_F(ComLinkTest, MadeAtStartAndRemovedAtStop) {
    AmpSimulator sim(SimOptions{.comNumber = 7});
    sim.start();
    const fs::path link = ports() / "com7";
    EXPECT_EQ(sim.comLinkPath(), link.string());
    // read_symlink gives the link's target, which must be the simulator's device path.
    EXPECT_EQ(fs::read_symlink(link), fs::path(sim.devicePath()));
    sim.stop();
    // Uses symlink_status, which does not follow the link, so a dangling link would still count as
    // present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    // stop also clears the reported link path.
    EXPECT_TRUE(sim.comLinkPath().empty());
}

TEST_F(ComLinkTest, ReplacesAStaleLinkToAPseudoTerminal) {
    fs::create_directories(ports());
    // A target under /dev/pts counts as stale even though that terminal does not exist.
    fs::create_symlink("/dev/pts/999", ports() / "com3");
    AmpSimulator sim(SimOptions{.comNumber = 3});
    sim.start();
    EXPECT_EQ(fs::read_symlink(ports() / "com3"), fs::path(sim.devicePath()));
}

TEST_F(ComLinkTest, LeavesAnyOtherEntryAloneAndSaysSo) {
    fs::create_directories(ports());
    std::ofstream(ports() / "com2") << "mine";
    // A link to a device outside /dev/pts is not replaced.
    fs::create_symlink("/dev/ttyUSB0", ports() / "com4");
    for (int n : {2, 4}) {
        AmpSimulator sim(SimOptions{.comNumber = n});
        try {
            sim.start();
            ADD_FAILURE() << "started over com" << n;
        } catch (const std::runtime_error& error) {
            // The error message must name the com entry it refused.
            EXPECT_NE(std::string(error.what()).find("com" + std::to_string(n)), std::string::npos)
                << error.what();
        }
    }
    EXPECT_TRUE(fs::is_regular_file(ports() / "com2"));
    EXPECT_EQ(fs::read_symlink(ports() / "com4"), fs::path("/dev/ttyUSB0"));
}

// A simulated FTDI device's entry lives as long as the simulator; a stale one of an earlier run
// is replaced, a foreign one kept.
TEST_F(ComLinkTest, FtdiEntryMadeAtStartAndRemovedAtStop) {
    const fs::path folder = root_ / "ftdi";
    fs::create_directories(folder);
    // AMP00002 starts as a stale link and must be replaced; AMP00001 is created fresh.
    fs::create_symlink("/dev/pts/999", folder / "AMP00002");
    std::ofstream(folder / "MINE") << "mine";
    for (const char* serial : {"AMP00001", "AMP00002"}) {
        AmpSimulator sim(SimOptions{.ftdiSimFolder = folder.string(), .ftdiSerial = serial});
        sim.start();
        EXPECT_EQ(sim.ftdiLinkPath(), (folder / serial).string());
        EXPECT_EQ(fs::read_symlink(folder / serial), fs::path(sim.devicePath()));
        sim.stop();
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / serial)));
    }
    AmpSimulator foreign(SimOptions{.ftdiSimFolder = folder.string(), .ftdiSerial = "MINE"});
    // A regular file named after the serial blocks start, the same as with a comN entry.
    EXPECT_THROW(foreign.start(), std::runtime_error);
    EXPECT_TRUE(fs::is_regular_file(folder / "MINE"));
}

}  // namespace
}  // namespace rcterm::sim
