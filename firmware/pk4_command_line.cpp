/*
 * Turns the argument list of rcterm-pk4 into a Pk4CommandLine and supplies its help texts.
 * ReadArguments walks the list once. Help and version flags are taken anywhere, the first other
 * word is the command, and one bare word is the input. Each option is accepted only for the
 * command already named and takes the next argument as its value. The checks of required
 * combinations come after the walk and are skipped when help or version was asked for.
 * ParsePk4CommandLine rethrows any std::invalid_argument as Pk4ArgumentError carrying the command
 * named so far.
 */
#include "firmware/pk4_command_line.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "link/com_numbers.h"

namespace rcterm {

namespace {

using Command = Pk4CommandLine::Command;

// A byte in decimal or, with 0x, in hexadecimal.
std::uint8_t ByteValue(const std::string& option, const std::string& text) {
    // The 0x prefix counts only when a digit follows. "0x" alone is parsed as decimal: strtol
    // stops at 'x', and the leftover character rejects it.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    char* end = nullptr;
    // strtol sets ERANGE on overflow but never clears it, so errno must be zeroed first.
    errno = 0;
    const long value = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
    // An empty digit string makes strtol return 0 with end at the terminator, so only the empty()
    // test rejects it. Signs are refused explicitly because strtol would accept "+5" or "-0". For
    // example, "0x1F" gives 31, while "256" and "0x100" fail the range test.
    if (digits.empty() || *end != '\0' || errno == ERANGE || digits[0] == '-' || digits[0] == '+' ||
        value < 0 || value > 255) {
        throw std::invalid_argument(option + ": '" + text +
                                    "' is not a byte (0 to 255, or 0x00 to 0xFF)");
    }
    return static_cast<std::uint8_t>(value);
}

// Splits at every comma and parses each piece as a byte, so "0,1,0x02" gives {0, 1, 2}. An empty
// piece, as in "1,,2" or a trailing comma, fails in ByteValue, so a returned list is never empty.
std::vector<std::uint8_t> ByteList(const std::string& option, const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, npos - start is still a length past the end, and substr takes the
        // rest of the text.
        bytes.push_back(ByteValue(option, text.substr(start, comma - start)));
        if (comma == std::string::npos) {
            return bytes;
        }
        start = comma + 1;
    }
}

// A COM port number as the terminal's port dialog offers them.
int PortNumber(const std::string& option, const std::string& text) {
    // These are the same checks as ByteValue, decimal only, with the range 1 to kHighestComNumber;
    // 0 stays free to mean that no port was given.
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || text[0] == '-' || text[0] == '+' ||
        value < 1 || value > kHighestComNumber) {
        throw std::invalid_argument(option + ": '" + text + "' is not a COM port number (1 to " +
                                    std::to_string(kHighestComNumber) + ")");
    }
    return static_cast<int>(value);
}

// The one table serves both name lookup and Pk4CommandName; Command::None has no entry.
constexpr struct {
    const char* name;
    Command command;
} kCommands[] = {
    {"info", Command::Info},
    {"verify", Command::Verify},
    {"build", Command::Build},
    {"flash", Command::Flash},
};

// The match is exact and case-sensitive: "Info" is an unknown command.
Command CommandNamed(const std::string& name) {
    for (const auto& entry : kCommands) {
        if (name == entry.name) {
            return entry.command;
        }
    }
    throw std::invalid_argument("unknown command '" + name +
                                "' (known: info, verify, build, flash)");
}

void ReadArguments(const std::vector<std::string>& args, Pk4CommandLine& line) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The flags are tested before the command, so "--help info" and "info --help" both show
        // the help for info.
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            continue;
        }
        if (arg == "--version") {
            line.version = true;
            continue;
        }
        // The first argument that is not a flag is always read as the command: "-o x build" fails
        // with "unknown command '-o'".
        if (line.command == Command::None) {
            line.command = CommandNamed(arg);
            continue;
        }
        // An empty argument also counts as the input; a second bare word is refused.
        if (arg.empty() || arg[0] != '-') {
            if (!line.input.empty()) {
                throw std::invalid_argument("unexpected argument '" + arg + "'");
            }
            line.input = arg;
            continue;
        }
        // Options depend on the command named earlier, so "verify --port 3" is an unknown option.
        // A repeated option simply overwrites the earlier value.
        const bool verify = line.command == Command::Verify;
        const bool build = line.command == Command::Build;
        const bool flash = line.command == Command::Flash;
        // --usb is the only option that takes no value.
        if (verify && arg == "--usb") {
            line.usb = true;
            continue;
        }
        const bool known =
            (verify && arg == "--model") ||
            (build && (arg == "-o" || arg == "--block-ids" || arg == "--scramble")) ||
            (flash && (arg == "--port" || arg == "--device"));
        if (!known) {
            throw std::invalid_argument("unknown option '" + arg + "'");
        }
        // The next argument is taken as the value whatever it looks like, so "-o --help" writes to
        // a file named "--help".
        if (i + 1 >= args.size()) {
            throw std::invalid_argument(arg + " needs a value");
        }
        // The pre-increment consumes the value, so the loop does not read it again as an argument.
        const std::string& value = args[++i];
        if (arg == "--model") {
            line.model = ByteValue(arg, value);
        } else if (arg == "-o") {
            line.output = value;
        } else if (arg == "--port") {
            line.port = PortNumber(arg, value);
        } else if (arg == "--device") {
            if (value.empty()) {
                throw std::invalid_argument("--device needs a path");
            }
            line.device = value;
        } else if (arg == "--block-ids") {
            line.blockIds = ByteList(arg, value);
        } else {
            // Only --scramble can reach this branch, since known admits no other option for this
            // position.
            line.scrambleModel = ByteValue(arg, value);
        }
    }
    // Help or version needs nothing else: "flash --help" succeeds without a file or a port.
    if (line.help || line.version) {
        return;
    }
    if (line.command == Command::None) {
        throw std::invalid_argument("no command given");
    }
    if (line.input.empty()) {
        throw std::invalid_argument(line.command == Command::Build ? "no image file given"
                                                                   : "no package file given");
    }
    if (line.command == Command::Build && line.output.empty()) {
        throw std::invalid_argument("build needs -o FILE");
    }
    // Exactly one of the two is required: the test is true both when neither is given and when
    // both are.
    if (line.command == Command::Flash && (line.port == 0) == line.device.empty()) {
        throw std::invalid_argument("flash needs either --port N or --device PATH");
    }
    if (line.usb && line.model) {
        throw std::invalid_argument(
            "--usb takes no --model: the USB program reads plain headers only");
    }
}

}  // namespace

Pk4ArgumentError::Pk4ArgumentError(const std::string& message, Pk4CommandLine::Command named)
    : std::invalid_argument(message), command(named) {}

// Returns an empty name for Command::None, which kCommands does not list.
std::string Pk4CommandName(Pk4CommandLine::Command command) {
    for (const auto& entry : kCommands) {
        if (command == entry.command) {
            return entry.name;
        }
    }
    return "";
}

// line.command keeps whatever the walk had set when the error was thrown: "build -x" reports
// Build, so the usage shown is the one for build.
Pk4CommandLine ParsePk4CommandLine(const std::vector<std::string>& args) {
    Pk4CommandLine line;
    try {
        ReadArguments(args, line);
    } catch (const std::invalid_argument& error) {
        // Only std::invalid_argument is converted; any other exception passes through unchanged.
        throw Pk4ArgumentError(error.what(), line.command);
    }
    return line;
}

std::string Pk4HelpText(Pk4CommandLine::Command command) {
    switch (command) {
        case Command::Info:
            return R"(Usage: rcterm-pk4 info FILE
Shows the header kind (plain, or scrambled with the model byte that opens it), the block
count, each block's id and sum, and the package sum. Exits with 1 when the package is bad.
)";
        case Command::Verify:
            return R"(Usage: rcterm-pk4 verify FILE [--model BYTE] [--usb]
Validates the package as the terminal does before an update and prints its error message
on stderr when it fails. Exits with 0 only for a valid package.

  --model BYTE   the model byte of the amplifier's identity reply (decimal or 0x hex);
                 without it no amplifier answered and only a plain header passes
  --usb          as rcterm-usb: plain header only, location numbers in the messages
)";
        case Command::Build:
            return R"(Usage: rcterm-pk4 build IMAGE -o FILE [--block-ids LIST] [--scramble MODEL]
Makes a package from a firmware image: 4096-byte blocks, the last padded with 0xFF.

  -o FILE             the package to write
  --block-ids LIST    one id per block, comma separated (default 0, 1, 2 ...); 0xFF is
                      the end marker and cannot be an id
  --scramble MODEL    scramble the header for this model byte
)";
        case Command::Flash:
            return R"(Usage: rcterm-pk4 flash FILE (--port N | --device PATH)
Updates the amplifier's firmware as rcterm-serial does: opens the port at 115200 baud,
validates the package, sends it to the boot loader block by block and restarts the
amplifier. Prints the progress on stdout and the terminal's message on stderr when the
update fails. Exits with 0 only when the amplifier took the whole package.

  --port N        COM port N: the entry comN of the ports folder beside the settings
                  ($XDG_CONFIG_HOME/Dravik/ports), else /dev/ttyS<N-1>
  --device PATH   the serial device itself, or the address of a serial-over-network
                  server: rfc2217://HOST:PORT (ser2net's telnet(rfc2217) accepter) or
                  tcp://HOST:PORT (raw bytes: the restart pulse cannot reach the line)
)";
        // No command, or an unknown one, falls through to the program's general text.
        case Command::None:
            break;
    }
    return R"(Usage: rcterm-pk4 COMMAND [ARGUMENT]...
Inspects, verifies and builds firmware packages (.pk4).

  info FILE                      show the header, the blocks and the sums
  verify FILE [--model BYTE]     validate as the terminal does before an update
  build IMAGE -o FILE [...]      make a package from a firmware image
  flash FILE --port N            update the amplifier on COM port N (or --device PATH)
  -h, --help                     show this text; COMMAND --help shows a command's text
  --version                      show the program's name and version

Bad arguments end the program with status 2.
)";
}

}  // namespace rcterm
