#pragma once

#include <string>
#include <vector>

namespace rcterm {

// What one pass over the attached adapters did: the COM numbers it gave and what went wrong.
struct AdapterNumbering {
    std::vector<int> assigned;
    std::vector<std::string> errors;  // one readable line per failure
};

// One serial port as the COM port dialog lists it.
struct PortListEntry {
    int number = 0;      // the COM number that opens it; 0 when no number leads to it
    std::string device;  // the device it opens; for an unplugged adapter, what it led to
    std::string maker;   // maker, product and serial number where known
    std::string product;
    std::string serialNumber;
    // "yes" when this user may open it, else why not: "unplugged", "not present", "no
    // permission: join the group dialout"...
    std::string access;
    bool present = false;
};

// The COM ports as the COM port dialog shows them: what each number opens, and numbers for
// serial adapters plugged in since the last look. The system's way of naming ports lies behind.
class PortFolder {
  public:
    virtual ~PortFolder() = default;

    // One or two short lines: what COM port n opens, then whether the device is there, usable
    // and what it is.
    virtual std::string DescribePort(int n) const = 0;

    // Gives each newly attached adapter a COM number of its own; nothing is thrown.
    virtual AdapterNumbering NumberNewAdapters() = 0;

    // The numbered ports, plugged in or not, in number order, then the serial ports present that
    // no number opens. Nothing is opened to find them and nothing is thrown.
    virtual std::vector<PortListEntry> ListPorts() const = 0;
};

}  // namespace rcterm
