#pragma once

#include "program/program_description.h"
#include "settings/settings_store.h"
#include "settings/settings_values.h"

namespace rcterm {

// Which keypad windows are on screen when the settings are saved.
struct KeypadWindowsShown {
    bool keypad = false;
    bool jkeypad = false;
};

// SaveSettings: writes values once at close, in the order of the settings table. values must
// hold the windows' present positions. Without a COM port the shared keypad pair is written
// from the visible keypad window (the basic one wins when both are shown) and is left as it was
// when neither is shown. Write failures surface when the writer is flushed (QSettingsStore::Sync).
void SaveSettings(SettingsWriter& writer, const ProgramDescription& description,
                  const SettingsValues& values, KeypadWindowsShown shown);

}  // namespace rcterm
