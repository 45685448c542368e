#pragma once

#include <string>
#include <vector>

#include "link/port_folder.h"
#include "platform/port_folder.h"
#include "platform/serial_device_info.h"

namespace rcterm {

// The COM ports on Linux: the comN entries of the ports folder beside the settings, and the
// USB serial adapters that udev lists in the by-id folder.
class LinuxPortFolder final : public PortFolder {
  public:
    explicit LinuxPortFolder(std::string byIdFolder = SerialByIdFolder());
    // Tests point the lookup at a sysfs and by-id tree of their own.
    explicit LinuxPortFolder(DeviceLookup lookup);

    PortDescription DescribePort(int n) const override;
    // The ports folder is looked up at each call, as it follows XDG_CONFIG_HOME.
    AdapterNumbering NumberNewAdapters() override;
    std::vector<PortListEntry> ListPorts() const override;

  private:
    DeviceLookup lookup_;
};

}  // namespace rcterm
