#pragma once

#include <memory>
#include <string>

namespace rcterm {

class Transport;

// Opens the serial devices of connect attempts; the platform implements it for its real ports,
// tests with links of their own.
class PortOpener {
  public:
    virtual ~PortOpener();

    // The device that COM port n opens.
    virtual std::string DevicePath(int comNumber) const = 0;

    // One open attempt, the line set to baudRate. Null when the device cannot be opened; then
    // failure says what the attempt met, the device behind the path and the system's reason.
    virtual std::unique_ptr<Transport> OpenAttempt(const std::string& device, int baudRate,
                                                   std::string& failure) = 0;
};

}  // namespace rcterm
