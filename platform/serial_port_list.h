#pragma once

#include <vector>

#include "link/port_folder.h"
#include "platform/serial_device_info.h"

namespace rcterm {

// The serial ports for the COM port dialog's list: every comN entry of the ports folder,
// plugged in or not, and each port with a UART that sysfs shows (/dev/ttyS<n-1> as COM n where
// no entry takes that number), in number order; then the ports present that no number opens.
// Only sysfs, the ports folder and the device nodes' status are read: no tty is opened.
std::vector<PortListEntry> ListSerialPorts(const DeviceLookup& lookup = {});

}  // namespace rcterm
