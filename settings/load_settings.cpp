#include "settings/load_settings.h"

#include <string>

#include "link/baud_rates.h"

namespace rcterm {

namespace {

bool Read(SettingsReader& reader, const std::string& name, int& into) {
    const std::optional<int> value = reader.ReadInteger(name);
    if (!value) {
        return false;
    }
    into = *value;
    return true;
}

bool Read(SettingsReader& reader, const std::string& name, bool& into) {
    const std::optional<bool> value = reader.ReadBool(name);
    if (!value) {
        return false;
    }
    into = *value;
    return true;
}

bool ReadDeviceSelection(SettingsReader& reader, SettingsValues& values) {
    const std::optional<std::string> id = reader.ReadString("FTDI_ID_String");
    if (!id) {
        return false;
    }
    values.FTDI_ID_String = *id;
    if (id->empty()) {
        // An enable flag without an ID string would select no device at all.
        values.FTDI_ID_StringEnable = false;
        return true;
    }
    return Read(reader, "FTDI_ID_StringEnable", values.FTDI_ID_StringEnable);
}

// The window layout is applied as a whole or not at all, so that a half-written key never
// places one window from the key and the next from the fallback.
bool ReadWindowLayout(SettingsReader& reader, bool ownBasicKeypadPosition, SettingsValues& values) {
    SettingsValues read = values;
    const bool complete =
        Read(reader, "ApplicationTop", read.mainTop) &&
        Read(reader, "ApplicationLeft", read.mainLeft) &&
        Read(reader, "ApplicationHeight", read.mainHeight) &&
        Read(reader, "ApplicationWidth", read.mainWidth) &&
        Read(reader, "ApplicationKeypadTop", read.keypadTop) &&
        Read(reader, "ApplicationKeypadLeft", read.keypadLeft) &&
        (!ownBasicKeypadPosition || (Read(reader, "ApplicationJKeypadTop", read.jkeypadTop) &&
                                     Read(reader, "ApplicationJKeypadLeft", read.jkeypadLeft))) &&
        Read(reader, "ApplicationKeypadVisible", read.actKeypad) &&
        Read(reader, "ApplicationJKeypadVisible", read.actJKeypad);
    if (!complete) {
        return false;
    }
    values.mainTop = read.mainTop;
    values.mainLeft = read.mainLeft;
    values.mainHeight = read.mainHeight;
    values.mainWidth = read.mainWidth;
    values.keypadTop = read.keypadTop;
    values.keypadLeft = read.keypadLeft;
    values.jkeypadTop = read.jkeypadTop;
    values.jkeypadLeft = read.jkeypadLeft;
    values.actKeypad = read.actKeypad;
    values.actJKeypad = read.actJKeypad;
    return true;
}

// Each preset value is stored right after its read, so a failure leaves the ones before it.
bool ReadPresets(SettingsReader& reader, SettingsValues& values) {
    for (int i = 0; i < kPresetCount; ++i) {
        const std::string prefix = "ApplicationPreset" + std::to_string(i + 1);
        if (!Read(reader, prefix + "Height", values.presets[i].height) ||
            !Read(reader, prefix + "Width", values.presets[i].width)) {
            return false;
        }
    }
    return true;
}

bool ReadPresetItem(SettingsReader& reader, const ProgramDescription& description,
                    SettingsValues& values) {
    if (!Read(reader, "ApplicationPresetItem", values.presetItem)) {
        return false;
    }
    if (values.presetItem < 1 || values.presetItem > kPresetCount) {
        values.presetItem = description.presetOutOfRangeFallback;
    }
    return true;
}

// Out-of-range link values are replaced one by one, so that no table or dialog control is
// ever indexed out of its bounds; they are no failed read.
bool ReadLinkValues(SettingsReader& reader, SettingsValues& values) {
    if (!Read(reader, "COM_ID", values.comNumber)) {
        return false;
    }
    if (values.comNumber < 0 || values.comNumber > kHighestComNumber) {
        values.comNumber = 0;
    }
    if (!Read(reader, "ComBaudRate", values.baudIndex)) {
        return false;
    }
    values.baudIndex = ValidBaudIndex(values.baudIndex);
    return true;
}

bool ReadAll(SettingsReader& reader, const ProgramDescription& description,
             SettingsValues& values) {
    return ReadDeviceSelection(reader, values) &&
           ReadWindowLayout(reader, description.hasComPort, values) &&
           ReadPresets(reader, values) && ReadPresetItem(reader, description, values) &&
           (!description.hasComPort || ReadLinkValues(reader, values));
}

// The main window's size and the basic keypad's own position are left alone: the preset
// decides the size, and the basic keypad keeps what was read or what it had.
void ApplyFallback(const ProgramDescription& description, SettingsValues& values) {
    values.presets = FactoryPresets();
    values.keypadTop = kFallbackKeypadTop;
    values.keypadLeft = 0;
    values.actKeypad = true;
    values.mainTop = 0;
    values.mainLeft = 0;
    values.presetItem = kFallbackPresetItem;
    // The program without a COM port keeps the basic keypad's check mark and has no link values.
    if (description.hasComPort) {
        values.actJKeypad = false;
        values.comNumber = 0;
        values.baudIndex = kFallbackBaudIndex;
    }
}

}  // namespace

void LoadSettings(SettingsReader& reader, const ProgramDescription& description,
                  SettingsValues& values) {
    if (!ReadAll(reader, description, values)) {
        ApplyFallback(description, values);
    }
    if (!description.hasComPort) {
        values.jkeypadTop = values.keypadTop;
        values.jkeypadLeft = values.keypadLeft;
    }
}

}  // namespace rcterm
