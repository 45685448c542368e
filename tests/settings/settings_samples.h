#pragma once

#include "map_settings_store.h"
#include "program/program_description.h"
#include "settings/save_settings.h"
#include "settings/settings_values.h"

namespace rcterm::test {

// Values that differ from every starting and fallback value, both keypads shown.
SettingsValues StoredValues();

// In-memory values before a load, different from the stored and the fallback ones, so that a
// test sees what the load left alone.
SettingsValues ValuesBeforeLoad();

// A key as SaveSettings leaves it for values, with the keypads shown as their check marks say.
MapSettingsStore StoreOf(const ProgramDescription& description, const SettingsValues& values);

// Every field equal, with the field's name in the failure message.
void ExpectSameValues(const SettingsValues& actual, const SettingsValues& expected);

}  // namespace rcterm::test
