#pragma once

#include <optional>
#include <string>

namespace rcterm {

// A port entry comN may be a regular file instead of a link to a device: its first line is then
// the network address of a serial-over-network server (rfc2217://HOST:PORT or tcp://HOST:PORT).
// Returns that line, blanks trimmed, when path (its links followed) is a regular file; nothing
// for a device, a link to one or a missing entry.
std::optional<std::string> PortAddressLine(const std::string& path);

}  // namespace rcterm
