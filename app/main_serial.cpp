/*
 * Entry point of the serial build: the command line may end the program with a status before the
 * terminal runs with the serial program's description.
 */
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/rcterm_main.h"
#include "program/program_description.h"
#include "program/terminal_command_line.h"

int main(int argc, char** argv) {
    const rcterm::ProgramDescription& program = rcterm::SerialProgram();
    // --help and --version answer without a display, before Qt starts.
    if (const std::optional<int> status = rcterm::AnswerTerminalCommandLine(
            program, std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr)) {
        return *status;
    }
    return rcterm::RunTerminal(argc, argv, program);
}
