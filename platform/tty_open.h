#pragma once

#include <string>

namespace rcterm {

// Opens a serial device for exclusive use, non-blocking, and lowers DTR and RTS at once: the
// kernel raises both on every open and DTR is the amplifier's power-on line. Returns the
// descriptor, or -1 when the device is missing, busy, not a tty or not permitted; then reason,
// when given, receives the system's reason ("Device or resource busy").
int OpenTtyExclusive(const std::string& devicePath, std::string* reason = nullptr);

// Clears DTR and RTS; a pseudo-terminal has no modem lines and refuses, which is harmless.
void LowerModemLines(int fd);

}  // namespace rcterm
