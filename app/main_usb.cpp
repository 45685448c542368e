#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/rcterm_main.h"
#include "platform/system_d2xx.h"
#include "program/program_description.h"
#include "program/terminal_command_line.h"

int main(int argc, char** argv) {
    const rcterm::ProgramDescription& program = rcterm::UsbProgram();
    // --help and --version answer without a display or the USB library, before either starts.
    if (const std::optional<int> status = rcterm::AnswerTerminalCommandLine(
            program, std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr)) {
        return *status;
    }
    // The FTDI devices: the simulator's when RCTERM_FTDI_SIM names a folder, otherwise the real
    // ones.
    const std::unique_ptr<rcterm::D2xx> devices = rcterm::MakeSystemD2xx();
    return rcterm::RunTerminal(argc, argv, program, devices.get());
}
