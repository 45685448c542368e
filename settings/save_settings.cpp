/*
 * Writes the settings table's names through a SettingsWriter, so the same code serves any store.
 * The main window, preset and visibility values are written on every call. The COM number, baud
 * index and the basic keypad's own pair are written only when the program has a COM port. Without
 * a port, the shared keypad pair depends on which keypad windows are shown.
 */
#include "settings/save_settings.h"

#include <string>

namespace rcterm {

namespace {

// Both keypads use these two names when there is no COM port, so either window's position goes
// through here.
void WriteKeypadPair(SettingsWriter& writer, int top, int left) {
    writer.WriteInteger("ApplicationKeypadTop", top);
    writer.WriteInteger("ApplicationKeypadLeft", left);
}

}  // namespace

void SaveSettings(SettingsWriter& writer, const ProgramDescription& description,
                  const SettingsValues& values, KeypadWindowsShown shown) {
    writer.WriteString("FTDI_ID_String", values.FTDI_ID_String);
    writer.WriteBool("FTDI_ID_StringEnable", values.FTDI_ID_StringEnable);
    writer.WriteInteger("ApplicationTop", values.mainTop);
    writer.WriteInteger("ApplicationLeft", values.mainLeft);
    writer.WriteInteger("ApplicationHeight", values.mainHeight);
    writer.WriteInteger("ApplicationWidth", values.mainWidth);
    if (description.hasComPort) {
        WriteKeypadPair(writer, values.keypadTop, values.keypadLeft);
        writer.WriteInteger("ApplicationJKeypadTop", values.jkeypadTop);
        writer.WriteInteger("ApplicationJKeypadLeft", values.jkeypadLeft);
    } else {
        // Both keypads open at the shared pair, so it keeps the place of the one last seen.
        if (shown.keypad) {
            WriteKeypadPair(writer, values.keypadTop, values.keypadLeft);
        }
        // This runs after the full keypad's write, so when both are shown the basic keypad's pair
        // is the second write of the same names. For example, full at 100, 50 and basic at 200, 80
        // end with 200 and 80. When neither window is shown, nothing is written and the stored
        // pair stays.
        if (shown.jkeypad) {
            WriteKeypadPair(writer, values.jkeypadTop, values.jkeypadLeft);
        }
    }
    writer.WriteBool("ApplicationKeypadVisible", values.actKeypad);
    writer.WriteBool("ApplicationJKeypadVisible", values.actJKeypad);
    // Preset names count from 1: index 0 writes ApplicationPreset1Height and
    // ApplicationPreset1Width.
    for (int i = 0; i < kPresetCount; ++i) {
        const std::string prefix = "ApplicationPreset" + std::to_string(i + 1);
        writer.WriteInteger(prefix + "Height", values.presets[i].height);
        writer.WriteInteger(prefix + "Width", values.presets[i].width);
    }
    writer.WriteInteger("ApplicationPresetItem", values.presetItem);
    if (description.hasComPort) {
        writer.WriteInteger("COM_ID", values.comNumber);
        writer.WriteInteger("ComBaudRate", values.baudIndex);
    }
}

}  // namespace rcterm
