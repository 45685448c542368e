#pragma once

#include <array>
#include <string>

#include "display/display_presets.h"
#include "link/baud_rates.h"
#include "link/com_numbers.h"

namespace rcterm {

// Where the full keypad opens when the settings cannot be read.
inline constexpr int kFallbackKeypadTop = 280;
inline constexpr int kFallbackPresetItem = 3;

// Everything the settings hold in memory between the load at start and the save at close.
// The starting values are those of a first start, with the size of factory preset 3.
struct SettingsValues {
    // Device selection of the USB link; rcterm-serial only carries it from load to save.
    std::string FTDI_ID_String;
    bool FTDI_ID_StringEnable = false;

    // The main window's outer position and size.
    int mainTop = 0;
    int mainLeft = 0;
    int mainHeight = FactoryPresets()[kFallbackPresetItem - 1].height;
    int mainWidth = FactoryPresets()[kFallbackPresetItem - 1].width;

    // Full and basic keypad window positions. Without a COM port both keypads share the full
    // keypad's pair, and the basic keypad's pair is a copy of it.
    int keypadTop = kFallbackKeypadTop;
    int keypadLeft = 0;
    int jkeypadTop = 0;
    int jkeypadLeft = 0;

    // Check marks of the keypad actions: which keypad windows are shown.
    bool actKeypad = true;
    bool actJKeypad = false;

    // Display size presets (outer window sizes) and the current preset number, 1 to 5.
    std::array<PresetSize, kPresetCount> presets = FactoryPresets();
    int presetItem = kFallbackPresetItem;

    // COM number (0: none chosen, else 1 to kHighestComNumber) and baud index (below
    // kBaudIndexCount).
    int comNumber = 0;
    int baudIndex = kFallbackBaudIndex;

    // Beside the settings table: after a lost link, connect again by itself (off by default).
    bool reconnectAutomatically = false;
};

}  // namespace rcterm
