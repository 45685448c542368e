/*
 * Turns a terminal program's arguments into help and version requests and answers them before any
 * window opens. ParseTerminalCommandLine sets flags or throws std::invalid_argument, and
 * AnswerTerminalCommandLine catches that to print a usage error. TerminalHelpText builds the text
 * that both the error and --help print, and two of its passages differ by whether the program's
 * link is USB or a COM port.
 */
#include "program/terminal_command_line.h"

#include <stdexcept>

#include "program/command_line_texts.h"
#include "program/program_description.h"

namespace rcterm {

TerminalCommandLine ParseTerminalCommandLine(const std::vector<std::string>& args) {
    TerminalCommandLine line;
    // Every argument is checked. A repeated --help, or both --help and --version, simply sets both
    // flags, and the first bad argument throws.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "-session") {
            // Qt's default restart command for the session manager: "PROGRAM -session ID".
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                throw std::invalid_argument("-session needs a value");
            }
            ++i;
        } else if (!arg.empty() && arg[0] == '-') {
            throw std::invalid_argument("unknown option '" + arg + "'");
        } else {
            // Reached by any positional word and by an empty argument, which has no leading dash.
            throw std::invalid_argument("unexpected argument '" + arg + "'");
        }
    }
    return line;
}

std::string TerminalHelpText(const ProgramDescription& program) {
    const bool usb = program.link == LinkKind::Usb;
    std::string text = "Usage: " + program.programName + " [OPTION]\n";
    text +=
        usb ? "The remote terminal of the ZELTRA linear amplifier on its USB interface (an FTDI\n"
              "chip at 115200 baud): mirrors the amplifier's front panel display, sends its\n"
              "keys and updates its firmware.\n"
            : "The remote terminal of the ZELTRA linear amplifier on a COM port: mirrors the\n"
              "amplifier's front panel display, sends its keys and updates its firmware.\n";
    text +=
        "Without options it opens its window and connects by itself.\n"
        "\n"
        "  -h, --help     show this text and exit\n"
        "  --version      show the program's name and version and exit\n"
        "\n"
        "Settings: $XDG_CONFIG_HOME/Dravik/" +
        program.settingsKey +
        ".conf (~/.config/Dravik/ when unset).\n"
        "Event log: $XDG_STATE_HOME/Dravik/" +
        program.programName + ".log (~/.local/state/Dravik/ when unset).\n";
    text += usb ? "RCTERM_FTDI_SIM=FOLDER: the simulated FTDI devices of FOLDER, not the USB bus.\n"
                : "COM port N: the entry comN of the folder ports/ beside the settings, else\n"
                  "/dev/ttyS<N-1>.\n";
    text += "Bad arguments end the program with status 2.\n";
    return text;
}

std::optional<int> AnswerTerminalCommandLine(const ProgramDescription& program,
                                             const std::vector<std::string>& args,
                                             std::ostream& out, std::ostream& err) {
    TerminalCommandLine line;
    try {
        line = ParseTerminalCommandLine(args);
    } catch (const std::invalid_argument& error) {
        err << UsageErrorText(program.programName, error.what(), TerminalHelpText(program),
                              program.programName + " --help");
        // Status 2 without writing anything to out.
        return 2;
    }
    if (!line.help && !line.version) {
        return std::nullopt;
    }
    // --help wins when both flags were given. The stream's state after the flush decides between 0
    // and 1, so output that cannot be written gives 1.
    out << (line.help ? TerminalHelpText(program) : VersionText(program.programName));
    out.flush();
    return out ? 0 : 1;
}

}  // namespace rcterm
