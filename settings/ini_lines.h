#pragma once

#include <optional>
#include <string>

namespace rcterm {

// The bytes of a settings file, line by line: what the INI reader of the toolkit turns into
// text, where bytes that are not UTF-8 would be lost. Only plain lines "key=value" of the
// general section are looked at (before any section, or under [General]).

// True when text is well-formed UTF-8.
bool IsUtf8(const std::string& text);

// The value of key exactly as the file holds it, without the line end; none when the key has
// no plain line or its value is escaped or quoted (a backslash or a double quote in it).
std::optional<std::string> RawIniValue(const std::string& file, const std::string& key);

// The file with the value of key's plain line replaced by value, bytes as given; none when the
// key has no plain line.
std::optional<std::string> WithRawIniValue(const std::string& file, const std::string& key,
                                           const std::string& value);

}  // namespace rcterm
