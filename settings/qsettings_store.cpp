/*
 * Keeps the settings in QSettings under the description's settings key and reads them strictly: an
 * integer must be int-sized, whether stored as a number or as plain decimal digits, and a bool is
 * such an integer with nonzero meaning true. Strings that are not UTF-8 are read from the file's
 * own bytes. On write they wait in rawValues_ until Sync lets QSettings write the file and then
 * patches their lines in. Sync must therefore follow writes; it returns a message for the user, or
 * none on success.
 */
#include "settings/qsettings_store.h"

#include <QFile>
#include <QSaveFile>
#include <QVariant>
#include <limits>
#include <utility>

#include "settings/ini_lines.h"

namespace rcterm {

namespace {

// Decimal digits with an optional minus sign and nothing else; anything more lenient would
// turn a damaged value into a number instead of a failed read.
std::optional<qint64> ParseDecimal(const QString& text) {
    qsizetype i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) {
        i = 1;
    }
    // "" and "-" fail here; a plus sign or a space fails in the loop.
    if (i == text.size()) {
        return std::nullopt;
    }
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c.unicode() - '0');
        // The bound is INT_MAX + 1 so that "-2147483648" passes; "2147483648" also passes here and
        // ToInteger refuses it. Stopping early keeps a long digit run from overflowing qint64.
        if (magnitude > qint64{std::numeric_limits<int>::max()} + 1) {
            return std::nullopt;
        }
    }
    return negative ? -magnitude : magnitude;
}

// A .conf file gives every value as a string; the Windows registry gives a DWORD as an int.
std::optional<int> ToInteger(const QVariant& value) {
    std::optional<qint64> number;
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            number = value.toLongLong();
            break;
        case QMetaType::QString:
            number = ParseDecimal(value.toString());
            break;
        default:
            return std::nullopt;
    }
    // Also refuses UInt and LongLong values outside int; any other type, such as a double, already
    // failed in the switch.
    if (!number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

QString Key(const std::string& name) {
    return QString::fromStdString(name);
}

}  // namespace

QSettingsStore::QSettingsStore(const ProgramDescription& description)
    : settings_(QStringLiteral("Dravik"), QString::fromStdString(description.settingsKey)) {}

std::optional<int> QSettingsStore::ReadInteger(const std::string& name) {
    return ToInteger(settings_.value(Key(name)));
}

std::optional<bool> QSettingsStore::ReadBool(const std::string& name) {
    const std::optional<int> number = ReadInteger(name);
    if (!number) {
        return std::nullopt;
    }
    return *number != 0;
}

std::optional<std::string> QSettingsStore::ReadString(const std::string& name) {
    // An absent name reads as an empty string, not a failure, so a missing ID is no reason for the
    // settings fallback.
    if (!settings_.contains(Key(name))) {
        return std::string();
    }
    const QVariant value = settings_.value(Key(name));
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    // Text that is not UTF-8 reaches QSettings only as replacement characters: the file's own
    // bytes are the value, so that they are written back as they were read.
    if (const std::optional<std::string> raw = RawIniValue(FileBytes(), name);
        raw && !IsUtf8(*raw)) {
        return raw;
    }
    return value.toString().toStdString();
}

void QSettingsStore::WriteInteger(const std::string& name, int value) {
    settings_.setValue(Key(name), value);
}

void QSettingsStore::WriteBool(const std::string& name, bool value) {
    // Stored as 1 or 0 so that ReadBool's integer parsing reads it back.
    settings_.setValue(Key(name), value ? 1 : 0);
}

void QSettingsStore::WriteString(const std::string& name, const std::string& value) {
    settings_.setValue(Key(name), QString::fromStdString(value));
    // QSettings cannot hold these bytes: its line is put right after it has written the file.
    if (IsUtf8(value)) {
        rawValues_.erase(name);
    } else {
        rawValues_[name] = value;
    }
}

std::string QSettingsStore::FileBytes() const {
    QFile file(settings_.fileName());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

bool QSettingsStore::PutRawValues() {
    // With nothing pending, the file is neither read nor rewritten.
    if (rawValues_.empty()) {
        return true;
    }
    std::string bytes = FileBytes();
    for (const auto& [name, value] : rawValues_) {
        std::optional<std::string> changed = WithRawIniValue(bytes, name, value);
        // A name with no plain line in the written file fails the whole patch, and rawValues_
        // stays filled for the next Sync.
        if (!changed) {
            return false;
        }
        bytes = std::move(*changed);
    }
    // QSaveFile replaces the file only on commit, so a failed write leaves what QSettings wrote.
    QSaveFile file(settings_.fileName());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        return false;
    }
    rawValues_.clear();
    return true;
}

std::optional<QString> QSettingsStore::Sync() {
    settings_.sync();
    switch (settings_.status()) {
        case QSettings::NoError:
            // Raw values are patched only after QSettings has written the file without error.
            if (!PutRawValues()) {
                return QStringLiteral(
                           "The settings could not be saved to \"%1\": a value could not be "
                           "written as it was read.")
                    .arg(FileName());
            }
            return std::nullopt;
        case QSettings::AccessError:
            return QStringLiteral(
                       "The settings could not be saved to \"%1\": the file or its "
                       "folder cannot be written.")
                .arg(FileName());
        case QSettings::FormatError:
            return QStringLiteral(
                       "The settings could not be saved to \"%1\": the file is "
                       "damaged.")
                .arg(FileName());
    }
    return QStringLiteral("The settings could not be saved to \"%1\".").arg(FileName());
}

QString QSettingsStore::FileName() const {
    return settings_.fileName();
}

}  // namespace rcterm
