#include "platform/serial_port_opener.h"

#include "platform/com_port_path.h"
#include "platform/serial_port.h"

namespace rcterm {

std::string SerialPortOpener::DevicePath(int comNumber) const {
    return ComPortDevicePath(comNumber);
}

std::unique_ptr<Transport> SerialPortOpener::OpenAttempt(const std::string& device, int baudRate,
                                                         std::string& failure) {
    std::string reason;
    std::unique_ptr<SerialPort> port = SerialPort::OpenAttempt(device, &reason);
    if (!port) {
        failure = DeviceBehind(device) + ": " + reason;
        return nullptr;
    }
    port->Configure(baudRate);
    return port;
}

}  // namespace rcterm
