/*
 * Loads SettingsValues from a MapSettingsStore filled by the settings_samples helpers and checks
 * which values come through, which fall back and where reading stops. LoadSettings reads keys in
 * the save's order and ends at the first missing or mistyped one, after which the window, keypad
 * and preset values of ExpectLayoutFallback apply. Values read before the stop stay. The serial
 * and USB descriptions differ in link values, the shared keypad position and the preset item
 * fallback.
 */
#include "settings/load_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/display_presets.h"
#include "settings_samples.h"

namespace rcterm {
namespace {

using test::ExpectSameValues;
using test::MapSettingsStore;
using test::StoredValues;
using test::StoreOf;
using test::ValuesBeforeLoad;

// What the fallback sets in both programs.
void ExpectLayoutFallback(const SettingsValues& values) {
    // The fallback position, the keypad at 280 and shown, preset 3 selected and the factory
    // presets are the same for both programs.
    EXPECT_EQ(values.mainTop, 0);
    EXPECT_EQ(values.mainLeft, 0);
    EXPECT_EQ(values.keypadTop, 280);
    EXPECT_EQ(values.keypadLeft, 0);
    EXPECT_TRUE(values.actKeypad);
    EXPECT_EQ(values.presetItem, 3);
    const auto factory = FactoryPresets();
    for (int i = 0; i < kPresetCount; ++i) {
        EXPECT_EQ(values.presets[i], factory[i]) << "preset " << i + 1;
    }
}

// A default SettingsValues must equal what an empty store loads, so the defaults are already the
// first-start values: a size of 752 by 283 and baud index 6.
TEST(LoadSettings, StartingValuesAreAFirstStartWithTheSizeOfPreset3) {
    MapSettingsStore empty;
    SettingsValues loaded;
    LoadSettings(empty, SerialProgram(), loaded);
    ExpectSameValues(loaded, SettingsValues{});
    EXPECT_EQ(loaded.mainHeight, 283);
    EXPECT_EQ(loaded.mainWidth, 752);
    EXPECT_EQ(loaded.baudIndex, 6);
    EXPECT_FALSE(loaded.actJKeypad);
}

TEST(LoadSettings, FirstStartStopsAtApplicationTopAndFallsBack) {
    for (const ProgramDescription* description : {&SerialProgram(), &UsbProgram()}) {
        SCOPED_TRACE(description->settingsKey);
        MapSettingsStore empty;
        SettingsValues values = ValuesBeforeLoad();
        LoadSettings(empty, *description, values);

        // An empty ID string leaves its enable flag unread.
        EXPECT_EQ(empty.reads, (std::vector<std::string>{"FTDI_ID_String", "ApplicationTop"}));
        EXPECT_EQ(values.FTDI_ID_String, "");
        EXPECT_FALSE(values.FTDI_ID_StringEnable);
        ExpectLayoutFallback(values);
        // Size untouched: the current preset decides it.
        EXPECT_EQ(values.mainHeight, 333);
        EXPECT_EQ(values.mainWidth, 444);
        // The serial program keeps its jkeypad position of 11, 12 from before the load and falls
        // back to COM 0 and baud index 6; the USB program puts its single keypad pair at 280, 0
        // and shows it, leaving the link values 77 and 1 untouched.
        if (description->hasComPort) {
            EXPECT_FALSE(values.actJKeypad);
            EXPECT_EQ(values.jkeypadTop, 11);
            EXPECT_EQ(values.jkeypadLeft, 12);
            EXPECT_EQ(values.comNumber, 0);
            EXPECT_EQ(values.baudIndex, 6);
        } else {
            EXPECT_TRUE(values.actJKeypad);
            EXPECT_EQ(values.jkeypadTop, 280);
            EXPECT_EQ(values.jkeypadLeft, 0);
            EXPECT_EQ(values.comNumber, 77);
            EXPECT_EQ(values.baudIndex, 1);
        }
    }
}

TEST(LoadSettings, RoundTripKeepsEveryValueWithBothKeypadsShown) {
    MapSettingsStore serialKey = StoreOf(SerialProgram(), StoredValues());
    SettingsValues serial = ValuesBeforeLoad();
    LoadSettings(serialKey, SerialProgram(), serial);
    ExpectSameValues(serial, StoredValues());
    // Read in the order of the table, which is the order of the save.
    MapSettingsStore order;
    SaveSettings(order, SerialProgram(), StoredValues(), {.keypad = true, .jkeypad = true});
    // The keys read from the filled store match the keys a save writes with both keypads shown, in
    // the same order.
    EXPECT_EQ(serialKey.reads, order.writes);

    // One shared keypad pair, last written from the basic keypad; no link values.
    MapSettingsStore usbKey = StoreOf(UsbProgram(), StoredValues());
    SettingsValues usb = ValuesBeforeLoad();
    LoadSettings(usbKey, UsbProgram(), usb);
    SettingsValues expected = StoredValues();
    // Both keypad positions load from that one pair, which here holds the stored jkeypad values,
    // and the link values keep ValuesBeforeLoad's 77 and 1.
    expected.keypadTop = expected.jkeypadTop;
    expected.keypadLeft = expected.jkeypadLeft;
    expected.comNumber = 77;
    expected.baudIndex = 1;
    ExpectSameValues(usb, expected);
}

TEST(LoadSettings, MissingPreset3WidthKeepsOnlyWhatTheFallbackDoesNotName) {
    for (const ProgramDescription* description : {&SerialProgram(), &UsbProgram()}) {
        SCOPED_TRACE(description->settingsKey);
        MapSettingsStore key = StoreOf(*description, StoredValues());
        key.values.erase("ApplicationPreset3Width");
        SettingsValues values = ValuesBeforeLoad();
        LoadSettings(key, *description, values);

        // Everything up to the missing width loads, including the ID fields and the 400 by 900
        // size, before the fallback replaces the layout values it names.
        EXPECT_EQ(key.reads.back(), "ApplicationPreset3Width");
        EXPECT_EQ(values.FTDI_ID_String, "A1B2C3");
        EXPECT_TRUE(values.FTDI_ID_StringEnable);
        ExpectLayoutFallback(values);
        EXPECT_EQ(values.mainHeight, 400);
        EXPECT_EQ(values.mainWidth, 900);
        // For the serial program, the jkeypad position of 610, 70 loaded before the stop survives
        // while its visibility and link values fall back; for USB the fallback's 280, 0 and shown
        // state win.
        if (description->hasComPort) {
            EXPECT_EQ(values.jkeypadTop, 610);
            EXPECT_EQ(values.jkeypadLeft, 70);
            EXPECT_FALSE(values.actJKeypad);
            EXPECT_EQ(values.comNumber, 0);
            EXPECT_EQ(values.baudIndex, 6);
        } else {
            EXPECT_EQ(values.jkeypadTop, 280);
            EXPECT_EQ(values.jkeypadLeft, 0);
            EXPECT_TRUE(values.actJKeypad);
        }
    }
}

TEST(LoadSettings, MistypedValueIsAFailedReadAtThatPoint) {
    struct Case {
        std::string name;
        MapSettingsStore::Value mistyped;
        bool layoutApplied;  // the ten window values lie before the failure
    };
    const std::vector<Case> cases = {
        {"FTDI_ID_String", 5, false},
        {"FTDI_ID_StringEnable", std::string("1"), false},
        {"ApplicationTop", std::string("40"), false},
        {"ApplicationJKeypadLeft", std::string("70"), false},
        {"ApplicationJKeypadVisible", std::string("1"), false},
        {"ApplicationPreset1Height", std::string("101"), true},
        {"ApplicationPresetItem", std::string("4"), true},
        {"COM_ID", std::string("12"), true},
        {"ComBaudRate", std::string("2"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapSettingsStore key = StoreOf(SerialProgram(), StoredValues());
        // Each case stores a value of the wrong type: an int for the ID string, and strings for
        // the int keys.
        key.values[c.name] = c.mistyped;
        SettingsValues values = ValuesBeforeLoad();
        LoadSettings(key, SerialProgram(), values);

        EXPECT_EQ(key.reads.back(), c.name);
        ExpectLayoutFallback(values);
        EXPECT_FALSE(values.actJKeypad);
        EXPECT_EQ(values.comNumber, 0);
        EXPECT_EQ(values.baudIndex, 6);
        // Reading stops at the mistyped key. With that key at Preset1Height or later, the window
        // values are already loaded, giving 400 and 610; otherwise ValuesBeforeLoad's 333 and 11
        // remain.
        EXPECT_EQ(values.mainHeight, c.layoutApplied ? 400 : 333);
        EXPECT_EQ(values.jkeypadTop, c.layoutApplied ? 610 : 11);
    }
}

TEST(LoadSettings, PresetItemOutsideOneToFiveIsReplacedAndNothingElse) {
    struct Case {
        const ProgramDescription* description;
        int stored;
        int loaded;
    };
    // Serial replaces 0, 6 and -1 with 3, and USB replaces 0, 6 and 1000 with 1, matching each
    // description's presetOutOfRangeFallback; 1 and 5 stay.
    const std::vector<Case> cases = {
        {&SerialProgram(), 0, 3}, {&SerialProgram(), 6, 3}, {&SerialProgram(), -1, 3},
        {&SerialProgram(), 1, 1}, {&SerialProgram(), 5, 5}, {&UsbProgram(), 0, 1},
        {&UsbProgram(), 6, 1},    {&UsbProgram(), 1000, 1}, {&UsbProgram(), 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description->settingsKey + " " + std::to_string(c.stored));
        SettingsValues stored = StoredValues();
        stored.presetItem = c.stored;
        MapSettingsStore key = StoreOf(*c.description, stored);
        SettingsValues values = ValuesBeforeLoad();
        LoadSettings(key, *c.description, values);

        SettingsValues expected = stored;
        expected.presetItem = c.loaded;
        // For USB the single keypad pair and the untouched link values also apply, so only
        // presetItem differs from the stored set.
        if (!c.description->hasComPort) {
            expected.keypadTop = expected.jkeypadTop;
            expected.keypadLeft = expected.jkeypadLeft;
            expected.comNumber = 77;
            expected.baudIndex = 1;
        }
        ExpectSameValues(values, expected);
    }
}

TEST(LoadSettings, EnableFlagWithoutAnIdStringLoadsAsFalse) {
    for (const std::string id : {"empty", "missing"}) {
        SCOPED_TRACE(id);
        SettingsValues stored = StoredValues();
        stored.FTDI_ID_String.clear();
        MapSettingsStore key = StoreOf(SerialProgram(), stored);
        if (id == "missing") {
            key.values.erase("FTDI_ID_String");
        }
        SettingsValues values = ValuesBeforeLoad();
        LoadSettings(key, SerialProgram(), values);

        // The flag stays 1 in the store but is never read, and the load gives false.
        EXPECT_EQ(std::get<int>(key.values.at("FTDI_ID_StringEnable")), 1);
        EXPECT_EQ(std::count(key.reads.begin(), key.reads.end(), "FTDI_ID_StringEnable"), 0);
        stored.FTDI_ID_StringEnable = false;
        ExpectSameValues(values, stored);
    }
}

TEST(LoadSettings, OutOfRangeLinkValuesFallBackEachAlone) {
    struct Case {
        int comStored;
        int baudStored;
        int comLoaded;
        int baudLoaded;
    };
    // In this table COM 256 and 0 are kept, while 257, 300 and -1 become 0; baud indexes 0, 2 and
    // 6 are kept, while 7, 9 and -2 become 6, and each bad value falls back without touching the
    // other.
    const std::vector<Case> cases = {
        {300, 2, 0, 2}, {-1, 2, 0, 2},   {257, 2, 0, 2}, {256, 0, 256, 0},
        {12, 9, 12, 6}, {12, -2, 12, 6}, {12, 7, 12, 6}, {0, 6, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.comStored) + " " + std::to_string(c.baudStored));
        SettingsValues stored = StoredValues();
        stored.comNumber = c.comStored;
        stored.baudIndex = c.baudStored;
        MapSettingsStore key = StoreOf(SerialProgram(), stored);
        SettingsValues values = ValuesBeforeLoad();
        LoadSettings(key, SerialProgram(), values);

        SettingsValues expected = StoredValues();
        expected.comNumber = c.comLoaded;
        expected.baudIndex = c.baudLoaded;
        ExpectSameValues(values, expected);
    }
}

}  // namespace
}  // namespace rcterm
