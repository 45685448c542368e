#pragma once

#include <string>

#include "support/temp_folder.h"

namespace rcterm::test {

// A sysfs tree as the kernel lays it out for USB serial adapters.
class FakeSysfs {
  public:
    FakeSysfs();

    std::string Root() const { return folder_.Path().string(); }

    // A USB device at port usbPort (bus 1, address devnum) with one interface whose serial port
    // is tty, bound to driver; no serial number attribute when serial is empty.
    void AddAdapter(const std::string& usbPort, const std::string& tty, const std::string& driver,
                    const std::string& vendor, const std::string& serial, int devnum);

  private:
    TempFolder folder_{"rcterm-sysfs"};
};

}  // namespace rcterm::test
