/*
 * Pins down what SaveSettings writes to a MapSettingsStore. For the serial and USB programs it
 * checks the exact names in order, booleans stored as 0 or 1, the single string value, and how the
 * USB program picks its shared keypad position from the shown keypads. It also checks
 * BaudRateOfIndex's table and its fallback for out-of-range indexes. kPresetNames and Concat build
 * the expected write lists.
 */
#include "settings/save_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/baud_rates.h"
#include "settings_samples.h"

namespace rcterm {
namespace {

using test::MapSettingsStore;
using test::StoredValues;

// Height before width for each of the five presets, in the order they are expected to be written.
const std::vector<std::string> kPresetNames = {
    "ApplicationPreset1Height", "ApplicationPreset1Width",  "ApplicationPreset2Height",
    "ApplicationPreset2Width",  "ApplicationPreset3Height", "ApplicationPreset3Width",
    "ApplicationPreset4Height", "ApplicationPreset4Width",  "ApplicationPreset5Height",
    "ApplicationPreset5Width"};

// a is taken by value, so the caller's list is copied and then extended.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SaveSettings, SerialWritesTheWholeTableInOrderWhateverIsShown) {
    MapSettingsStore key;
    SettingsValues values = StoredValues();
    // With actKeypad off and no keypad shown, the serial write list still has both keypad pairs
    // and both visibility flags.
    values.actKeypad = false;
    SaveSettings(key, SerialProgram(), values, {.keypad = false, .jkeypad = false});

    const std::vector<std::string> expected = Concat(
        Concat({"FTDI_ID_String", "FTDI_ID_StringEnable", "ApplicationTop", "ApplicationLeft",
                "ApplicationHeight", "ApplicationWidth", "ApplicationKeypadTop",
                "ApplicationKeypadLeft", "ApplicationJKeypadTop", "ApplicationJKeypadLeft",
                "ApplicationKeypadVisible", "ApplicationJKeypadVisible"},
               kPresetNames),
        {"ApplicationPresetItem", "COM_ID", "ComBaudRate"});
    EXPECT_EQ(key.writes, expected);
    // The sizes match the write list, so each name was written only once.
    ASSERT_EQ(key.values.size(), expected.size());

    EXPECT_EQ(std::get<std::string>(key.values.at("FTDI_ID_String")), "A1B2C3");
    for (const auto& [name, value] : key.values) {
        // FTDI_ID_String is the only entry stored as a string; every other entry is an integer.
        EXPECT_EQ(std::holds_alternative<std::string>(value), name == "FTDI_ID_String") << name;
    }
    // Booleans as 0 or 1.
    EXPECT_EQ(std::get<int>(key.values.at("FTDI_ID_StringEnable")), 1);
    // The visibility flags follow actKeypad and actJKeypad, not the shown flags: JKeypadVisible is
    // 1 although jkeypad was not shown.
    EXPECT_EQ(std::get<int>(key.values.at("ApplicationKeypadVisible")), 0);
    EXPECT_EQ(std::get<int>(key.values.at("ApplicationJKeypadVisible")), 1);
    EXPECT_EQ(std::get<int>(key.values.at("ApplicationJKeypadTop")), 610);
    EXPECT_EQ(std::get<int>(key.values.at("ApplicationPreset3Width")), 203);
    EXPECT_EQ(std::get<int>(key.values.at("COM_ID")), 12);
    // The baud rate is stored as its index, 2, not as a rate.
    EXPECT_EQ(std::get<int>(key.values.at("ComBaudRate")), 2);
}

TEST(SaveSettings, UsbWritesNoBasicKeypadPairAndNoLinkValues) {
    MapSettingsStore key;
    // Unlike the serial list, the USB list has no JKeypad pair, no COM_ID and no ComBaudRate.
    SaveSettings(key, UsbProgram(), StoredValues(), {.keypad = true, .jkeypad = false});

    const std::vector<std::string> expected = Concat(
        Concat({"FTDI_ID_String", "FTDI_ID_StringEnable", "ApplicationTop", "ApplicationLeft",
                "ApplicationHeight", "ApplicationWidth", "ApplicationKeypadTop",
                "ApplicationKeypadLeft", "ApplicationKeypadVisible", "ApplicationJKeypadVisible"},
               kPresetNames),
        {"ApplicationPresetItem"});
    EXPECT_EQ(key.writes, expected);
    // The sizes match, so nothing outside the listed names was written.
    EXPECT_EQ(key.values.size(), expected.size());
}

TEST(SaveSettings, UsbWritesTheSharedKeypadPairFromTheVisibleKeypad) {
    struct Case {
        KeypadWindowsShown shown;
        int top;
        int left;
    };
    // Full keypad at 500/60, basic keypad at 610/70; the key held 1/2 before.
    const std::vector<Case> cases = {
        {{.keypad = true, .jkeypad = false}, 500, 60},
        {{.keypad = false, .jkeypad = true}, 610, 70},
        {{.keypad = true, .jkeypad = true}, 610, 70},
        {{.keypad = false, .jkeypad = false}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown.keypad) + std::to_string(c.shown.jkeypad));
        MapSettingsStore key;
        // Seeding the key lets the last case show that nothing is written when neither keypad is
        // visible.
        key.values["ApplicationKeypadTop"] = 1;
        key.values["ApplicationKeypadLeft"] = 2;
        SaveSettings(key, UsbProgram(), StoredValues(), c.shown);
        EXPECT_EQ(std::get<int>(key.values.at("ApplicationKeypadTop")), c.top);
        EXPECT_EQ(std::get<int>(key.values.at("ApplicationKeypadLeft")), c.left);
    }
}

TEST(BaudRates, IndexTableWithTheLastRateForAnyOtherIndex) {
    const std::vector<int> rates = {9600, 14400, 19200, 28800, 38400, 57600, 115200};
    // The count constant must equal the seven rates listed.
    ASSERT_EQ(kBaudIndexCount, static_cast<int>(rates.size()));
    for (int i = 0; i < kBaudIndexCount; ++i) {
        EXPECT_EQ(BaudRateOfIndex(i), rates[i]);
    }
    // A negative index, the index one past the end and a large index all map to 115200, the last
    // rate.
    for (int index : {-1, 7, 1000}) {
        EXPECT_EQ(BaudRateOfIndex(index), 115200) << index;
    }
}

}  // namespace
}  // namespace rcterm
