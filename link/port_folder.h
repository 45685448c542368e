#pragma once

#include <optional>
#include <string>
#include <vector>

#include "link/network_address.h"

namespace rcterm {

// What one pass over the attached adapters did: the COM numbers it gave and what went wrong.
struct AdapterNumbering {
    std::vector<int> assigned;
    std::vector<std::string> errors;  // one readable line per failure
};

// What the COM port dialog's device line shows of one COM port.
struct PortDescription {
    // Short lines: what the port opens, then whether the device is there, usable and what it
    // is; for a serial-over-network server, its address or what is wrong with it.
    std::string text;
    // The server to ask whether it answers, when the port names one with a valid address.
    std::optional<NetworkAddress> server;
};

// One serial port as the COM port dialog lists it.
struct PortListEntry {
    int number = 0;      // the COM number that opens it; 0 when no number leads to it
    std::string device;  // the device it opens; for an unplugged adapter, what it led to
    std::string maker;   // maker, product and serial number where known
    std::string product;
    std::string serialNumber;
    // "yes" when this user may open it, else why not: "unplugged", "not present", "no
    // permission: join the group dialout"...; "network server" for a serial-over-network server,
    // whose device is its address
    std::string access;
    bool present = false;
};

// The COM ports as the COM port dialog shows them: what each number opens, and numbers for
// serial adapters plugged in since the last look. The system's way of naming ports lies behind.
class PortFolder {
  public:
    virtual ~PortFolder() = default;

    // What COM port n opens and whether it is usable; nothing is opened or asked on the network.
    virtual PortDescription DescribePort(int n) const = 0;

    // Gives each newly attached adapter a COM number of its own; nothing is thrown.
    virtual AdapterNumbering NumberNewAdapters() = 0;

    // The numbered ports, plugged in or not, in number order, then the serial ports present that
    // no number opens. Nothing is opened to find them and nothing is thrown.
    virtual std::vector<PortListEntry> ListPorts() const = 0;
};

}  // namespace rcterm
