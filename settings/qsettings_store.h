#pragma once

#include <QSettings>
#include <QString>
#include <map>
#include <optional>
#include <string>

#include "program/program_description.h"
#include "settings/settings_store.h"

namespace rcterm {

// The program's settings key through QSettings("Dravik", settingsKey): the registry key on
// Windows, $XDG_CONFIG_HOME/Dravik/<settingsKey>.conf on Linux.
class QSettingsStore final : public SettingsReader, public SettingsWriter {
  public:
    explicit QSettingsStore(const ProgramDescription& description);

    std::optional<int> ReadInteger(const std::string& name) override;
    std::optional<bool> ReadBool(const std::string& name) override;
    std::optional<std::string> ReadString(const std::string& name) override;

    void WriteInteger(const std::string& name, int value) override;
    void WriteBool(const std::string& name, bool value) override;
    void WriteString(const std::string& name, const std::string& value) override;

    // Writes what is pending to storage; the message for the user when that failed.
    [[nodiscard]] std::optional<QString> Sync();

    QString FileName() const;

  private:
    std::string FileBytes() const;
    // Puts the values QSettings could not hold into the written file, bytes as they were.
    bool PutRawValues();

    QSettings settings_;
    std::map<std::string, std::string> rawValues_;
};

}  // namespace rcterm
