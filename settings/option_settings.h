#pragma once

#include "settings/settings_store.h"
#include "settings/settings_values.h"

namespace rcterm {

// The value name of the "Reconnect automatically" option.
inline constexpr const char* kReconnectAutomaticallyName = "ReconnectAutomatically";

// The options kept beside the settings table of LoadSettings and SaveSettings, in the same key.
// Each is read on its own: a missing or mistyped one takes its default and touches nothing else,
// and the table's own reading, with its fallback, stays as it was.
void LoadOptionSettings(SettingsReader& reader, SettingsValues& values);
// Written after the settings table.
void SaveOptionSettings(SettingsWriter& writer, const SettingsValues& values);

}  // namespace rcterm
