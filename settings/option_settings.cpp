/*
 * Moves the reconnect flag between SettingsValues and the settings store; an unreadable value
 * becomes false, which SaveOptionSettings then writes back.
 */
#include "settings/option_settings.h"

namespace rcterm {

void LoadOptionSettings(SettingsReader& reader, SettingsValues& values) {
    values.reconnectAutomatically = reader.ReadBool(kReconnectAutomaticallyName).value_or(false);
}

void SaveOptionSettings(SettingsWriter& writer, const SettingsValues& values) {
    writer.WriteBool(kReconnectAutomaticallyName, values.reconnectAutomatically);
}

}  // namespace rcterm
