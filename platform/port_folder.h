#pragma once

#include <string>

#include "link/port_folder.h"
#include "platform/com_port_path.h"

namespace rcterm {

// The COM number of a ports-folder entry named "comN" with 1 <= N <= 256, else 0.
int ComNumberOfEntry(const std::string& name);

// Where udev keeps one stable link per attached USB serial adapter.
std::string SerialByIdFolder();

// Gives every adapter of byIdFolder that no comN entry of portsFolder leads to yet the lowest
// free COM number, as a link comN -> its by-id path, the way Windows numbers a new adapter once
// and keeps it. Existing entries are never changed or removed; nothing is thrown.
AdapterNumbering AssignNewAdapters(const std::string& byIdFolder = SerialByIdFolder(),
                                   const std::string& portsFolder = PortsFolder());

}  // namespace rcterm
