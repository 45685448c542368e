#pragma once

#include <memory>
#include <string>

#include "usb/d2xx.h"

namespace rcterm {

// The environment variable that points the USB program at a folder of simulated FTDI devices.
inline constexpr const char* kFtdiSimVariable = "RCTERM_FTDI_SIM";

// The FTDI devices of folder, served by the simulator (see D2xxSimBackend).
std::unique_ptr<D2xx> MakeSimulatedD2xx(const std::string& folder);

// The backend the USB program uses: the simulated devices when RCTERM_FTDI_SIM names a folder,
// otherwise the real devices through libftdi1, or through the kernel's tty where libusb may not
// open them (see D2xxSystemBackend).
std::unique_ptr<D2xx> MakeSystemD2xx();

}  // namespace rcterm
