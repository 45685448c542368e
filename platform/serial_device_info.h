#pragma once

#include <functional>
#include <optional>
#include <string>

#include "link/network_address.h"
#include "platform/port_folder.h"

namespace rcterm {

// Where the facts about a serial device are looked up; tests point these at their own trees.
struct DeviceLookup {
    std::string sysfsRoot = "/sys";
    std::string byIdFolder = SerialByIdFolder();
    // Whether this user may open the device for reading and writing; empty: access(2).
    std::function<bool(const std::string& path)> mayOpen;
};

// What is known about the device that COM port n opens, for the COM port dialog.
struct SerialDeviceInfo {
    std::string path;    // what COM n opens; empty when n names no port
    std::string device;  // the device node the path leads to, when it exists
    bool present = false;
    bool characterDevice = false;
    bool mayOpen = false;
    std::string owner;  // the user that owns the device
    std::string group;  // the group that owns the device
    // Who the device's mode lets read and write: its owner, its group, everybody.
    bool ownerMayReadWrite = false;
    bool groupMayReadWrite = false;
    bool othersMayReadWrite = false;
    // This user is listed in the device's group, though this login may not have it yet.
    bool listedInGroup = false;
    std::string description;  // the adapter's maker and product, where known
    std::string maker;        // the two apart, as its USB device tells them
    std::string product;
    std::string serialNumber;
    // For a link whose device is gone: where it leads, an unplugged adapter's by-id name or
    // former tty; description then tells the adapter from its by-id name.
    std::string missingTarget;
    // A regular file in place of the device names a serial-over-network server on its first
    // line: the server when that line is a valid address, else what is wrong with the file.
    bool networkEntry = false;
    std::string addressLine;  // the first line as written, blanks trimmed
    std::optional<NetworkAddress> server;
    std::string addressError;
};

SerialDeviceInfo DescribeComPort(int n, const DeviceLookup& lookup = {});

// The same for the device at path; looked up without opening it.
SerialDeviceInfo DescribeSerialDevice(const std::string& path, const DeviceLookup& lookup = {});

// Whether this user may open the device: "yes", or why not ("unplugged", "not present", "not a
// serial device", "no permission: join the group dialout"...); "network server" for a server
// entry with a valid address, "no valid address" for one without.
std::string AccessText(const SerialDeviceInfo& info);

// Two short lines: the path, then whether the device is there, usable and what it is; for a
// server entry, its address or what is wrong with it.
std::string SerialDeviceText(const SerialDeviceInfo& info);

}  // namespace rcterm
