/*
 * Checks how the reconnect option loads and saves against MapSettingsStore. Loading reads only the
 * option's own name and gives true only for a stored nonzero integer. The option also shares one
 * key with LoadSettings and SaveSettings without either side disturbing the other.
 */
#include "settings/option_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "map_settings_store.h"
#include "settings/load_settings.h"
#include "settings/save_settings.h"
#include "settings_samples.h"

namespace rcterm {
namespace {

using test::MapSettingsStore;

TEST(OptionSettings, ReconnectIsReadOnItsOwnAndOffUnlessStoredAsTrue) {
    struct Case {
        const char* what;
        std::optional<MapSettingsStore::Value> stored;
        bool loaded;
    };
    const Case cases[] = {
        {"missing", std::nullopt, false},
        {"0", 0, false},
        {"1", 1, true},
        {"any other number", 7, true},
        {"not a number", std::string("yes"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapSettingsStore key;
        if (c.stored) {
            key.values[kReconnectAutomaticallyName] = *c.stored;
        }
        SettingsValues values;
        // The field starts as the opposite of the expected result, so the check below passes only
        // if the load actually wrote it, including the false outcome for a missing entry.
        values.reconnectAutomatically = !c.loaded;
        LoadOptionSettings(key, values);
        EXPECT_EQ(values.reconnectAutomatically, c.loaded);
        // Exactly one read, of the option's own name, whether the entry is missing, an integer or
        // a string.
        EXPECT_EQ(key.reads, std::vector<std::string>{kReconnectAutomaticallyName});
    }
}

// The option neither stops the settings table's reading nor is touched by its fallback.
TEST(OptionSettings, TheTableAndTheOptionDoNotDisturbEachOther) {
    MapSettingsStore key = test::StoreOf(SerialProgram(), test::StoredValues());
    // Removing one preset width makes the table load use its fallback; the presetItem check sees
    // 3, where StoredValues holds 4.
    key.values.erase("ApplicationPreset3Width");
    key.values[kReconnectAutomaticallyName] = 1;
    SettingsValues values;
    LoadSettings(key, SerialProgram(), values);
    LoadOptionSettings(key, values);
    EXPECT_EQ(values.presetItem, 3) << "the fallback applies";
    EXPECT_TRUE(values.reconnectAutomatically);

    MapSettingsStore saved;
    SaveSettings(saved, SerialProgram(), values, {});
    SaveOptionSettings(saved, values);
    // The option is written after the table's entries, as the last write.
    EXPECT_EQ(saved.writes.back(), kReconnectAutomaticallyName);
    EXPECT_EQ(std::get<int>(saved.values.at(kReconnectAutomaticallyName)), 1);
    // Turning the option off overwrites the same entry with 0 instead of removing it.
    values.reconnectAutomatically = false;
    SaveOptionSettings(saved, values);
    EXPECT_EQ(std::get<int>(saved.values.at(kReconnectAutomaticallyName)), 0);
}

}  // namespace
}  // namespace rcterm
