#include "platform/linux_port_folder.h"

#include <memory>
#include <utility>

#include "platform/com_port_path.h"
#include "platform/serial_device_info.h"
#include "platform/system_port_folder.h"

namespace rcterm {

LinuxPortFolder::LinuxPortFolder(std::string byIdFolder) : byIdFolder_(std::move(byIdFolder)) {}

std::string LinuxPortFolder::DescribePort(int n) const {
    DeviceLookup lookup;
    lookup.byIdFolder = byIdFolder_;
    return SerialDeviceText(DescribeComPort(n, lookup));
}

AdapterNumbering LinuxPortFolder::NumberNewAdapters() {
    return AssignNewAdapters(byIdFolder_, PortsFolder());
}

std::unique_ptr<PortFolder> MakeSystemPortFolder() {
    return std::make_unique<LinuxPortFolder>();
}

}  // namespace rcterm
