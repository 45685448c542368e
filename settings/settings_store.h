#pragma once

#include <optional>
#include <string>

namespace rcterm {

// Reads named values of the program's settings key.
class SettingsReader {
  public:
    virtual ~SettingsReader();

    // nullopt: the value is missing or does not parse as the expected type.
    virtual std::optional<int> ReadInteger(const std::string& name) = 0;
    // Stored as an integer; true when not 0.
    virtual std::optional<bool> ReadBool(const std::string& name) = 0;
    // A missing string reads as empty; nullopt only for a value that is not a string.
    virtual std::optional<std::string> ReadString(const std::string& name) = 0;
};

// Writes named values of the program's settings key; booleans are written as 0 or 1.
class SettingsWriter {
  public:
    virtual ~SettingsWriter();

    virtual void WriteInteger(const std::string& name, int value) = 0;
    virtual void WriteBool(const std::string& name, bool value) = 0;
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
};

}  // namespace rcterm
