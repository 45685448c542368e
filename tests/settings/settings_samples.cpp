/*
 * Builds the sample values and stores that the settings tests share. StoredValues and
 * ValuesBeforeLoad give fields distinct numbers. StoreOf builds a filled MapSettingsStore by
 * running SaveSettings itself. ExpectSameValues compares field by field, so a failure names the
 * field.
 */
#include "settings_samples.h"

#include <gtest/gtest.h>

namespace rcterm::test {

SettingsValues StoredValues() {
    SettingsValues values;
    values.FTDI_ID_String = "A1B2C3";
    values.FTDI_ID_StringEnable = true;
    values.mainTop = 40;
    values.mainLeft = 50;
    values.mainHeight = 400;
    values.mainWidth = 900;
    values.keypadTop = 500;
    values.keypadLeft = 60;
    values.jkeypadTop = 610;
    values.jkeypadLeft = 70;
    values.actKeypad = true;
    values.actJKeypad = true;
    // Heights 101 to 105 and widths 201 to 205, so each preset and each dimension has its own
    // number; the save test checks preset 3's width, 203.
    values.presets = {{{101, 201}, {102, 202}, {103, 203}, {104, 204}, {105, 205}}};
    values.presetItem = 4;
    values.comNumber = 12;
    values.baudIndex = 2;
    return values;
}

SettingsValues ValuesBeforeLoad() {
    SettingsValues values;
    values.FTDI_ID_String = "old";
    values.FTDI_ID_StringEnable = false;
    values.mainTop = 1;
    values.mainLeft = 2;
    values.mainHeight = 333;
    values.mainWidth = 444;
    values.keypadTop = 3;
    values.keypadLeft = 4;
    values.jkeypadTop = 11;
    values.jkeypadLeft = 12;
    values.actKeypad = false;
    values.actJKeypad = true;
    // Pairs 1 to 10, apart from the stored ones in the hundreds.
    values.presets = {{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}};
    values.presetItem = 5;
    values.comNumber = 77;
    values.baudIndex = 1;
    return values;
}

MapSettingsStore StoreOf(const ProgramDescription& description, const SettingsValues& values) {
    MapSettingsStore store;
    // The shown flags follow actKeypad and actJKeypad, so for the USB program the shared keypad
    // pair is chosen as those flags say.
    SaveSettings(store, description, values,
                 {.keypad = values.actKeypad, .jkeypad = values.actJKeypad});
    // Clearing writes means a test's write list holds only names written after setup.
    store.writes.clear();
    return store;
}

void ExpectSameValues(const SettingsValues& actual, const SettingsValues& expected) {
    EXPECT_EQ(actual.FTDI_ID_String, expected.FTDI_ID_String);
    EXPECT_EQ(actual.FTDI_ID_StringEnable, expected.FTDI_ID_StringEnable);
    EXPECT_EQ(actual.mainTop, expected.mainTop);
    EXPECT_EQ(actual.mainLeft, expected.mainLeft);
    EXPECT_EQ(actual.mainHeight, expected.mainHeight);
    EXPECT_EQ(actual.mainWidth, expected.mainWidth);
    EXPECT_EQ(actual.keypadTop, expected.keypadTop);
    EXPECT_EQ(actual.keypadLeft, expected.keypadLeft);
    EXPECT_EQ(actual.jkeypadTop, expected.jkeypadTop);
    EXPECT_EQ(actual.jkeypadLeft, expected.jkeypadLeft);
    EXPECT_EQ(actual.actKeypad, expected.actKeypad);
    EXPECT_EQ(actual.actJKeypad, expected.actJKeypad);
    // Presets are compared one at a time so the message gives the 1-based preset number.
    for (int i = 0; i < kPresetCount; ++i) {
        EXPECT_EQ(actual.presets[i].height, expected.presets[i].height) << "preset " << i + 1;
        EXPECT_EQ(actual.presets[i].width, expected.presets[i].width) << "preset " << i + 1;
    }
    EXPECT_EQ(actual.presetItem, expected.presetItem);
    EXPECT_EQ(actual.comNumber, expected.comNumber);
    EXPECT_EQ(actual.baudIndex, expected.baudIndex);
}

}  // namespace rcterm::test
