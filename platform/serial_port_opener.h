#pragma once

#include "link/port_opener.h"

namespace rcterm {

// Opens the COM ports of this system: comN of the ports folder, else /dev/ttyS<n-1>.
class SerialPortOpener final : public PortOpener {
  public:
    std::string DevicePath(int comNumber) const override;
    std::unique_ptr<Transport> OpenAttempt(const std::string& device, int baudRate,
                                           std::string& failure) override;
};

}  // namespace rcterm
