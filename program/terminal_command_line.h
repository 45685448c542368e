#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rcterm {

struct ProgramDescription;

// What the arguments of a terminal program ask for: the terminals have no options of their own
// beyond these, they open their window and connect by themselves.
struct TerminalCommandLine {
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program name. "-session ID", with which the desktop's session
// manager restarts a program, passes (Qt reads it). Throws std::invalid_argument with a message
// that names the offending argument.
TerminalCommandLine ParseTerminalCommandLine(const std::vector<std::string>& args);

// The text that --help prints.
std::string TerminalHelpText(const ProgramDescription& program);

// Answers --help, --version and a bad command line on the streams and returns the exit status
// (0; 2 for bad arguments; 1 when the answer could not be written); nothing when the program is
// to open its window. Touches no window, display or device.
std::optional<int> AnswerTerminalCommandLine(const ProgramDescription& program,
                                             const std::vector<std::string>& args,
                                             std::ostream& out, std::ostream& err);

}  // namespace rcterm
