#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "settings/settings_store.h"

namespace rcterm::test {

// A settings key in memory with registry semantics: integers and strings, booleans stored as
// integers; it records the names read and written, in order.
class MapSettingsStore final : public SettingsReader, public SettingsWriter {
  public:
    using Value = std::variant<int, std::string>;

    std::optional<int> ReadInteger(const std::string& name) override;
    std::optional<bool> ReadBool(const std::string& name) override;
    std::optional<std::string> ReadString(const std::string& name) override;

    void WriteInteger(const std::string& name, int value) override;
    void WriteBool(const std::string& name, bool value) override;
    void WriteString(const std::string& name, const std::string& value) override;

    std::map<std::string, Value> values;
    std::vector<std::string> reads;
    std::vector<std::string> writes;
};

}  // namespace rcterm::test
