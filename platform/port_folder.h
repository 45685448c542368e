#pragma once

#include <string>
#include <vector>

#include "platform/com_port_path.h"

namespace rcterm {

// Where udev keeps one stable link per attached USB serial adapter.
std::string SerialByIdFolder();

// What one pass over the attached adapters did: the COM numbers it gave and what went wrong.
struct AdapterNumbering {
    std::vector<int> assigned;
    std::vector<std::string> errors;  // one readable line per failure
};

// Gives every adapter of byIdFolder that no comN entry of portsFolder leads to yet the lowest
// free COM number, as a link comN -> its by-id path, the way Windows numbers a new adapter once
// and keeps it. Existing entries are never changed or removed; nothing is thrown.
AdapterNumbering AssignNewAdapters(const std::string& byIdFolder = SerialByIdFolder(),
                                   const std::string& portsFolder = PortsFolder());

}  // namespace rcterm
