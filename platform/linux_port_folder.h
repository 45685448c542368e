#pragma once

#include <string>

#include "link/port_folder.h"
#include "platform/port_folder.h"

namespace rcterm {

// The COM ports on Linux: the comN entries of the ports folder beside the settings, and the
// USB serial adapters that udev lists in byIdFolder.
class LinuxPortFolder final : public PortFolder {
  public:
    explicit LinuxPortFolder(std::string byIdFolder = SerialByIdFolder());

    std::string DescribePort(int n) const override;
    // The ports folder is looked up at each call, as it follows XDG_CONFIG_HOME.
    AdapterNumbering NumberNewAdapters() override;

  private:
    std::string byIdFolder_;
};

}  // namespace rcterm
