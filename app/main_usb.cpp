#include <memory>

#include "app/rcterm_main.h"
#include "platform/system_d2xx.h"
#include "program/program_description.h"

// The FTDI devices: the simulator's when RCTERM_FTDI_SIM names a folder, otherwise the real ones.
// Connecting over them is not wired into the main window yet; the ID-string dialog lists them.
int main(int argc, char** argv) {
    const std::unique_ptr<rcterm::D2xx> devices = rcterm::MakeSystemD2xx();
    return rcterm::RunTerminal(argc, argv, rcterm::UsbProgram(), devices.get());
}
