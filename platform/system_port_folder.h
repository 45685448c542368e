#pragma once

#include <memory>

#include "link/port_folder.h"

namespace rcterm {

// The COM ports as this system names them (on Linux the ports folder and udev's adapter links).
std::unique_ptr<PortFolder> MakeSystemPortFolder();

}  // namespace rcterm
