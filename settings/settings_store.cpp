/*
 * Defines the two settings interfaces' virtual destructors out of line, nothing else.
 */
#include "settings/settings_store.h"

namespace rcterm {

SettingsReader::~SettingsReader() = default;

SettingsWriter::~SettingsWriter() = default;

}  // namespace rcterm
