#pragma once

#include "link/port_opener.h"

namespace rcterm {

// Opens the COM ports of this system: comN of the ports folder, else /dev/ttyS<n-1>. A device
// that is a network address, or a comN entry that is a file holding one, reaches a
// serial-over-network server instead.
class SerialPortOpener final : public PortOpener {
  public:
    std::string DevicePath(int comNumber) const override;
    std::unique_ptr<Transport> OpenAttempt(const std::string& device, int baudRate,
                                           std::string& failure) override;
};

// One connection to the server at addressText (rfc2217:// or tcp://), the line set to baudRate.
// Null when the address is malformed or the server cannot be reached; then failure names the
// address and the reason.
std::unique_ptr<Transport> OpenNetworkPort(const std::string& addressText, int baudRate,
                                           std::string& failure);

}  // namespace rcterm
