#pragma once

#include <string>

namespace rcterm {

// The folder of the program settings: $XDG_CONFIG_HOME/Dravik, or ~/.config/Dravik.
std::string DravikConfigFolder();

// The folder whose entries comN name the device of COM port n.
std::string PortsFolder();

// The device that COM port n opens: the entry comN of the ports folder when there is one
// (a symbolic link or a device node), else /dev/ttyS<n-1>. Empty for n < 1.
std::string ComPortDevicePath(int n);

// The device a port entry leads to, its links followed as far as they exist: a dangling link
// to an unplugged adapter gives the adapter's own name, not the entry's; a file holding a
// server's address gives the address.
std::string DeviceBehind(const std::string& path);

}  // namespace rcterm
