/*
 * An in-memory settings store for tests. Each read or write first appends the name to reads or
 * writes, then looks up or stores the variant in values. Booleans go through the integer path, so
 * a stored bool becomes 1 or 0, and any nonzero integer reads back as true.
 */
#include "map_settings_store.h"

namespace rcterm::test {

std::optional<int> MapSettingsStore::ReadInteger(const std::string& name) {
    reads.push_back(name);
    const auto found = values.find(name);
    // A string stored under an integer name reads as absent, the same as a missing name.
    if (found == values.end() || !std::holds_alternative<int>(found->second)) {
        return std::nullopt;
    }
    return std::get<int>(found->second);
}

std::optional<bool> MapSettingsStore::ReadBool(const std::string& name) {
    // ReadInteger already logs the name, so one bool read adds exactly one entry to reads.
    const std::optional<int> number = ReadInteger(name);
    if (!number) {
        return std::nullopt;
    }
    return *number != 0;
}

std::optional<std::string> MapSettingsStore::ReadString(const std::string& name) {
    reads.push_back(name);
    const auto found = values.find(name);
    if (found == values.end()) {
        // Unlike the integer readers, a missing name gives an empty string instead of nullopt;
        // only a stored integer gives nullopt.
        return std::string();
    }
    if (!std::holds_alternative<std::string>(found->second)) {
        return std::nullopt;
    }
    return std::get<std::string>(found->second);
}

void MapSettingsStore::WriteInteger(const std::string& name, int value) {
    writes.push_back(name);
    values[name] = value;
}

void MapSettingsStore::WriteBool(const std::string& name, bool value) {
    writes.push_back(name);
    values[name] = value ? 1 : 0;
}

void MapSettingsStore::WriteString(const std::string& name, const std::string& value) {
    writes.push_back(name);
    values[name] = value;
}

}  // namespace rcterm::test
