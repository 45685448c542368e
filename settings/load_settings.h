#pragma once

#include "program/program_description.h"
#include "settings/settings_store.h"
#include "settings/settings_values.h"

namespace rcterm {

// LoadSettings: reads the settings key into values once at start. Reading stops at the first
// missing or mistyped value; then the fallback resets the window layout, the presets and the
// link values, and leaves the rest as read or as they were. Nothing is reported to the user.
void LoadSettings(SettingsReader& reader, const ProgramDescription& description,
                  SettingsValues& values);

}  // namespace rcterm
