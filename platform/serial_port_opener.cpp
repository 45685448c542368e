/*
 * Turns a COM port's device into an open Transport by one of three routes. A device written as a
 * network address connects straight to that server. A device for which PortAddressLine gives a
 * line connects to the address on that line. Anything else is opened as a local tty and set to the
 * baud rate. Each failure comes back through failure, prefixed with what the user would have to
 * correct.
 */
#include "platform/serial_port_opener.h"

#include "link/network_address.h"
#include "platform/com_port_path.h"
#include "platform/network_port.h"
#include "platform/port_address_file.h"
#include "platform/serial_port.h"

namespace rcterm {

std::string SerialPortOpener::DevicePath(int comNumber) const {
    return ComPortDevicePath(comNumber);
}

std::unique_ptr<Transport> SerialPortOpener::OpenAttempt(const std::string& device, int baudRate,
                                                         std::string& failure) {
    if (HasNetworkScheme(device)) {
        return OpenNetworkPort(device, baudRate, failure);
    }
    if (const std::optional<std::string> addressLine = PortAddressLine(device)) {
        std::unique_ptr<Transport> port = OpenNetworkPort(*addressLine, baudRate, failure);
        // The address came from a file, so when its line does not even parse, the file's path goes
        // in front and the message points at the file rather than at a server.
        if (!port && !ParseNetworkAddress(*addressLine)) {
            failure = device + ": " + failure;  // the file to mend
        }
        return port;
    }
    std::string reason;
    std::unique_ptr<SerialPort> port = SerialPort::OpenAttempt(device, &reason);
    if (!port) {
        // The message names DeviceBehind(device) rather than the path as given, followed by the
        // system's reason.
        failure = DeviceBehind(device) + ": " + reason;
        return nullptr;
    }
    // Only a port that opened is configured; Configure returns nothing, so the port is handed back
    // whatever settings the driver took.
    port->Configure(baudRate);
    return port;
}

std::unique_ptr<Transport> OpenNetworkPort(const std::string& addressText, int baudRate,
                                           std::string& failure) {
    std::string reason;
    const std::optional<NetworkAddress> address = ParseNetworkAddress(addressText, &reason);
    if (!address) {
        failure = reason;
        return nullptr;
    }
    std::unique_ptr<NetworkPort> port = NetworkPort::Open(*address, baudRate, reason);
    if (!port) {
        // A parsed address that cannot be reached is reported as its Text() followed by the
        // reason.
        failure = address->Text() + ": " + reason;
        return nullptr;
    }
    return port;
}

}  // namespace rcterm
