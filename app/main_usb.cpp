#include "app/rcterm_main.h"
#include "program/program_description.h"

// No FTDI backend is part of the program yet: without a device list the ID-string dialog finds
// no device, and the program does not connect.
int main(int argc, char** argv) {
    return rcterm::RunTerminal(argc, argv, rcterm::UsbProgram(), nullptr);
}
