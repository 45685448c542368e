/*
 * Exercises AssignNewAdapters, which gives each by-id link that resolves to a device the lowest
 * free comN entry in the ports folder, in name order, linking to the by-id path. Numbers held by
 * existing comN entries are skipped even when those entries dangle, while names like com07 and
 * non-links hold no number. An adapter already reached by some entry is left alone. Failures come
 * back in the errors list. Each test works in its own TempConfig folders.
 */
#include "platform/port_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "support/temp_config.h"

namespace rcterm {
namespace {

namespace fs = std::filesystem;
using test::TempConfig;

// Runs the numbering over the test's own by-id and ports folders.
class PortFolder : public testing::Test {
  protected:
    // Each call rescans both folders, so calling again on unchanged folders must assign nothing.
    AdapterNumbering Assign() { return AssignNewAdapters(config_.ById(), config_.Ports()); }

    // Tests point adapters at /dev/null, /dev/zero and /dev/full, which exist on any Linux system.
    void Adapter(const std::string& name, const fs::path& device) {
        TempConfig::Link(config_.ById() / name, device);
    }
    fs::path AdapterPath(const std::string& name) const { return config_.ById() / name; }
    void HandEntry(const std::string& name, const fs::path& target) {
        TempConfig::Link(config_.Ports() / name, target);
    }

    // Every entry of the ports folder with the text of its link.
    std::map<std::string, fs::path> Entries() const {
        // A map keyed by entry name makes the comparison independent of directory order.
        std::map<std::string, fs::path> entries;
        for (const auto& entry : fs::directory_iterator(config_.Ports())) {
            entries[entry.path().filename().string()] =
                entry.is_symlink() ? fs::read_symlink(entry.path()) : fs::path("(not a link)");
        }
        return entries;
    }

    TempConfig config_;
};

TEST_F(PortFolder, NumbersNewAdaptersFromOneInNameOrderAndOnlyOnce) {
    // Maker_B is linked first, yet Maker_A gets com1: numbering follows name order, not creation
    // order.
    Adapter("usb-Maker_B_2-if00-port0", "/dev/zero");
    Adapter("usb-Maker_A_1-if00-port0", "/dev/null");
    // Not adapters: a link to a plain file and a dangling link.
    std::ofstream(config_.Root() / "plain-file") << "x";
    // Neither a link to a regular file nor a dangling link counts as an adapter.
    Adapter("usb-plain-file", config_.Root() / "plain-file");
    Adapter("usb-unplugged", "/dev/no-such-tty");

    const AdapterNumbering first = Assign();
    EXPECT_EQ(first.assigned, (std::vector<int>{1, 2}));
    EXPECT_TRUE(first.errors.empty());
    // Each comN links to the by-id path rather than to the device it resolves to.
    const std::map<std::string, fs::path> expected{
        {"com1", AdapterPath("usb-Maker_A_1-if00-port0")},
        {"com2", AdapterPath("usb-Maker_B_2-if00-port0")}};
    EXPECT_EQ(Entries(), expected);

    const AdapterNumbering second = Assign();
    EXPECT_TRUE(second.assigned.empty());
    EXPECT_TRUE(second.errors.empty());
    EXPECT_EQ(Entries(), expected);
}

TEST_F(PortFolder, SkipsTakenNumbersAndLeavesHandEntriesAlone) {
    HandEntry("com1", "/dev/ttyS-gone");
    HandEntry("com07", "/dev/full");  // not a COM port's name: takes no number
    std::ofstream(config_.Ports() / "README") << "my ports";
    Adapter("usb-A-if00", "/dev/null");
    Adapter("usb-B-if00", "/dev/zero");

    const AdapterNumbering numbering = Assign();
    // com1 dangles but still holds its number, so the two adapters get 2 and 3.
    EXPECT_EQ(numbering.assigned, (std::vector<int>{2, 3}));
    EXPECT_EQ(Entries(), (std::map<std::string, fs::path>{
                             {"README", "(not a link)"},
                             {"com07", "/dev/full"},
                             {"com1", "/dev/ttyS-gone"},
                             {"com2", AdapterPath("usb-A-if00")},
                             {"com3", AdapterPath("usb-B-if00")},
                         }));
}

TEST_F(PortFolder, AnAdapterThatAnEntryLeadsToKeepsIt) {
    Adapter("usb-A-if00", "/dev/null");
    Adapter("usb-B-if00", "/dev/zero");
    Adapter("usb-C-if00", "/dev/full");
    // com5 reaches B through its by-id link and com9 reaches /dev/full, which C also resolves to.
    // So only A, whose device no entry reaches, gets a number: 1.
    HandEntry("com5", AdapterPath("usb-B-if00"));  // numbered earlier
    HandEntry("com9", "/dev/full");                // made by hand, straight to the device

    EXPECT_EQ(Assign().assigned, (std::vector<int>{1}));
    EXPECT_EQ(Entries(), (std::map<std::string, fs::path>{
                             {"com1", AdapterPath("usb-A-if00")},
                             {"com5", AdapterPath("usb-B-if00")},
                             {"com9", "/dev/full"},
                         }));
}

TEST_F(PortFolder, WithoutAdaptersNothingIsMade) {
    const AdapterNumbering numbering = Assign();
    EXPECT_TRUE(numbering.assigned.empty());
    EXPECT_TRUE(numbering.errors.empty());
    // When there is nothing to number, the ports folder is not created at all.
    EXPECT_FALSE(fs::exists(config_.Ports()));
}

TEST_F(PortFolder, AFolderThatCannotBeMadeIsReportedNotThrown) {
    // Root ignores permissions, so the ports folder is blocked by a file in its way instead.
    fs::create_directories(config_.Root() / "config");
    std::ofstream(config_.Root() / "config" / "Dravik") << "not a folder";
    Adapter("usb-A-if00", "/dev/null");

    const AdapterNumbering numbering = Assign();
    EXPECT_TRUE(numbering.assigned.empty());
    ASSERT_EQ(numbering.errors.size(), 1u);
    // The error starts with the message and the folder, followed by the system's reason.
    EXPECT_EQ(numbering.errors[0].rfind(
                  "Cannot create the ports folder " + config_.Ports().string() + ": ", 0),
              0u)
        << numbering.errors[0];
}

TEST_F(PortFolder, AllNumbersTakenIsReported) {
    // Filling com1 through com256 leaves no free number. The adapter is then reported by its by-id
    // path.
    for (int n = 1; n <= 256; ++n) {
        HandEntry("com" + std::to_string(n), "/dev/ttyS-gone");
    }
    Adapter("usb-A-if00", "/dev/null");

    const AdapterNumbering numbering = Assign();
    EXPECT_TRUE(numbering.assigned.empty());
    EXPECT_EQ(numbering.errors, std::vector<std::string>{"No free COM number for " +
                                                         AdapterPath("usb-A-if00").string()});
}

}  // namespace
}  // namespace rcterm
