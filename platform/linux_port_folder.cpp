/*
 * Implements the Linux PortFolder by handing its DeviceLookup to shared helpers that describe,
 * number and list ports; MakeSystemPortFolder returns one with the default by-id folder.
 */
#include "platform/linux_port_folder.h"

#include <memory>
#include <utility>

#include "platform/com_port_path.h"
#include "platform/serial_port_list.h"
#include "platform/system_port_folder.h"

namespace rcterm {

namespace {

// Only the by-id folder is set; every other lookup field keeps its default.
DeviceLookup LookupWithById(std::string byIdFolder) {
    DeviceLookup lookup;
    lookup.byIdFolder = std::move(byIdFolder);
    return lookup;
}

}  // namespace

LinuxPortFolder::LinuxPortFolder(std::string byIdFolder)
    : lookup_(LookupWithById(std::move(byIdFolder))) {}

LinuxPortFolder::LinuxPortFolder(DeviceLookup lookup) : lookup_(std::move(lookup)) {}

PortDescription LinuxPortFolder::DescribePort(int n) const {
    SerialDeviceInfo info = DescribeComPort(n, lookup_);
    // The server text is moved out of the local info, which is not used afterwards.
    return {SerialDeviceText(info), std::move(info.server)};
}

AdapterNumbering LinuxPortFolder::NumberNewAdapters() {
    return AssignNewAdapters(lookup_.byIdFolder, PortsFolder());
}

std::vector<PortListEntry> LinuxPortFolder::ListPorts() const {
    return ListSerialPorts(lookup_);
}

std::unique_ptr<PortFolder> MakeSystemPortFolder() {
    return std::make_unique<LinuxPortFolder>();
}

}  // namespace rcterm
