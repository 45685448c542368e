/*
 * Turns the simulator's argument list into a CommandLine, checking each value as it is read and
 * throwing std::invalid_argument at the first bad one. The flags that take no value are matched
 * first. Every other argument must start with "--" and takes the next argument as its value. One
 * helper per kind of value checks it: lookUp maps a name through a table to an enum value,
 * wholeNumber reads a bounded integer, listenAddress splits off a host and port, and fraction
 * reads a value from 0 to 1. Rules that tie two options together are checked only after the whole
 * list is read, so the order of options on the line does not matter. helpText returns the usage
 * text printed for --help.
 */
#include "sim/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

namespace rcterm::sim {

namespace {

// Pairs a name accepted on the command line with an enum value held as int, so that one table type
// and one lookUp serve both fault enums.
struct Named {
    const char* name;
    int value;
};

// Names accepted by --fault. Their order here is the order in which they are listed in the error
// for an unknown kind.
constexpr Named kReplyFaults[] = {
    {"none", static_cast<int>(ReplyFault::None)},
    {"silence", static_cast<int>(ReplyFault::Silence)},
    {"wrong-sync", static_cast<int>(ReplyFault::WrongSync)},
    {"bad-length", static_cast<int>(ReplyFault::BadLength)},
    {"wrong-type", static_cast<int>(ReplyFault::WrongType)},
    {"wrong-sum", static_cast<int>(ReplyFault::WrongSum)},
    {"cut-short", static_cast<int>(ReplyFault::CutShort)},
    {"pieces", static_cast<int>(ReplyFault::Pieces)},
    {"garbage", static_cast<int>(ReplyFault::Garbage)},
    {"random-damage", static_cast<int>(ReplyFault::RandomDamage)},
};

// Names accepted by --boot-fault, read the same way as kReplyFaults.
constexpr Named kBootFaults[] = {
    {"none", static_cast<int>(BootFault::None)},
    {"no-ack-on-entry", static_cast<int>(BootFault::NoAckOnEntry)},
    {"no-ack-on-block-select", static_cast<int>(BootFault::NoAckOnBlockSelect)},
    {"wrong-sum-once", static_cast<int>(BootFault::WrongSumOnce)},
    {"wrong-sum-always", static_cast<int>(BootFault::WrongSumAlways)},
    {"wrong-final-sum", static_cast<int>(BootFault::WrongFinalSum)},
};

// Compares the text exactly, so case matters, and returns the value of the first entry that
// matches. Meanwhile it builds a list of every name for the error. Example: "Silence" matches no
// entry and throws with "(known: none, silence, wrong-sync, ...)".
template <std::size_t N>
int lookUp(const Named (&table)[N], const std::string& option, const std::string& text) {
    std::string known;
    for (const Named& entry : table) {
        if (text == entry.name) {
            return entry.value;
        }
        // Puts a separator before every name but the first.
        known += known.empty() ? "" : ", ";
        known += entry.name;
    }
    throw std::invalid_argument(option + ": unknown kind '" + text + "' (known: " + known + ")");
}

// A whole number in decimal or, with 0x, in hexadecimal, within [low, high].
long long wholeNumber(const std::string& option, const std::string& text, long long low,
                      long long high) {
    // "0x" alone is not taken as hex, because the text must be longer than 2. It then goes through
    // base 10, stops at the 'x' and is refused. Example: "0x10" yields 16.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    char* end = nullptr;
    // strtoll sets ERANGE on overflow but does not clear errno on success, so a stale value from
    // earlier would wrongly refuse a good number.
    errno = 0;
    const long long value = std::strtoll(digits.c_str(), &end, hex ? 16 : 10);
    // An empty string would parse as 0 with end already at '\0', so it is refused explicitly.
    // Signs are refused because strtoll accepts them. Testing digits rather than text also refuses
    // "0x-5".
    if (digits.empty() || *end != '\0' || errno == ERANGE || digits[0] == '-' || digits[0] == '+' ||
        value < low || value > high) {
        throw std::invalid_argument(option + ": '" + text + "' is not a whole number from " +
                                    std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
}

// [HOST:]PORT, HOST an IPv6 address in brackets where it has colons of its own.
ListenOptions listenAddress(const std::string& option, const std::string& text) {
    // For a bare port, host keeps whatever ListenOptions sets by default.
    ListenOptions where;
    std::string port = text;
    if (!text.empty() && text[0] == '[') {
        // Searching for "]:" requires a port after the bracket. close == 1 means "[]:", an empty
        // address. Example: "[::1]:4000" gives close 4, host "::1" and port "4000".
        const std::size_t close = text.find("]:");
        if (close == std::string::npos || close == 1) {
            throw std::invalid_argument(option + ": '" + text +
                                        "' is not [ADDRESS]:PORT (an IPv6 address in brackets)");
        }
        where.host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else if (const std::size_t colon = text.find(':'); colon != std::string::npos) {
        // colon == 0 refuses ":4000", which has an empty host. A second colon means an IPv6
        // address without brackets, which cannot be split unambiguously. Example: "localhost:0"
        // gives host "localhost" and port "0".
        if (colon == 0 || text.find(':', colon + 1) != std::string::npos) {
            throw std::invalid_argument(
                option + ": '" + text +
                "' is not [HOST:]PORT (write an IPv6 address as [ADDRESS]:PORT)");
        }
        where.host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    // Limiting the port to five digits before calling stol rules out overflow and leading signs.
    // "99999" passes this test but fails the 65535 bound. "000080" has six characters and is
    // refused.
    const bool digits = !port.empty() && port.size() <= 5 &&
                        port.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stol(port) > 65535) {
        throw std::invalid_argument(option + ": '" + port +
                                    "' is not a port number from 0 (any free port) to 65535");
    }
    where.port = static_cast<std::uint16_t>(std::stol(port));
    return where;
}

// The negated range test also refuses NaN, because every comparison with NaN is false. strtod
// accepts forms such as "1e-1", which is 0.1.
double fraction(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value >= 0.0 && value <= 1.0)) {
        throw std::invalid_argument(option + ": '" + text + "' is not a fraction from 0 to 1");
    }
    return value;
}

}  // namespace

// When an option repeats, the later value replaces the earlier one. --help and --version do not
// stop parsing, so a bad argument after them still throws.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    // The counts are stored as size_t but bounded by int's maximum.
    constexpr long long kIntMax = std::numeric_limits<int>::max();
    CommandLine line;
    // Held apart from line.listen because --listen may come after --listen-mode.
    std::optional<ListenMode> listenMode;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            line.help = true;
            continue;
        }
        if (option == "--version") {
            line.version = true;
            continue;
        }
        if (option == "--changing-screen") {
            line.options.changingScreen = true;
            continue;
        }
        // rfind with position 0 tests for the prefix, so positional words and single-dash options
        // other than -h are refused.
        if (option.rfind("--", 0) != 0) {
            throw std::invalid_argument("unexpected argument '" + option + "'");
        }
        // An option given as the last argument, with no value after it, is an error.
        if (i + 1 >= args.size()) {
            throw std::invalid_argument(option + " needs a value");
        }
        // Advancing i consumes the value, so the loop does not read it as an option. A value may
        // itself start with "--": "--log --x" names the file "--x".
        const std::string& value = args[++i];
        if (option == "--com") {
            // COM numbers run from 1 to 255. The cast is safe because wholeNumber has already
            // bounded the value.
            line.options.comNumber = static_cast<int>(wholeNumber(option, value, 1, 255));
        } else if (option == "--baud") {
            // 0 leaves the line unpaced, as the help text says.
            line.options.baud = static_cast<int>(wholeNumber(option, value, 0, 4'000'000));
        } else if (option == "--model") {
            line.options.modelByte = static_cast<std::uint8_t>(wholeNumber(option, value, 0, 255));
        } else if (option == "--ftdi-sim") {
            if (value.empty()) {
                throw std::invalid_argument(option + " needs a folder");
            }
            line.options.ftdiSimFolder = value;
        } else if (option == "--serial") {
            // The serial becomes an entry name inside the --ftdi-sim folder, so it must be a
            // single plain name. It may not contain a slash, may not start with a dot (which also
            // refuses "." and ".."), and may not end in ".flags".
            if (value.empty() || value.find('/') != std::string::npos || value[0] == '.' ||
                value.ends_with(".flags")) {
                throw std::invalid_argument(option + ": '" + value +
                                            "' cannot be a serial number (a plain name, not "
                                            "ending in .flags)");
            }
            line.options.ftdiSerial = value;
        } else if (option == "--log") {
            line.options.logPath = value;
        } else if (option == "--firmware-out") {
            line.options.firmwareOutPath = value;
        } else if (option == "--seed") {
            // long long holds the whole unsigned range, so the upper bound fits in wholeNumber.
            line.options.seed = static_cast<unsigned>(
                wholeNumber(option, value, 0, std::numeric_limits<unsigned>::max()));
        } else if (option == "--fault") {
            line.replyFault.kind = static_cast<ReplyFault>(lookUp(kReplyFaults, option, value));
        } else if (option == "--cut-after") {
            // 0 is allowed here. A cut-short reply cut after 0 bytes then sends nothing at all.
            line.replyFault.cutAfter =
                static_cast<std::size_t>(wholeNumber(option, value, 0, kIntMax));
        } else if (option == "--piece-size") {
            // The lower bound of 1 matches FaultInjector::setConfig, which throws for a piece size
            // of 0.
            line.replyFault.pieceSize =
                static_cast<std::size_t>(wholeNumber(option, value, 1, kIntMax));
        } else if (option == "--gap-ms") {
            // Gaps are capped at 600000 ms, which is ten minutes.
            line.replyFault.gapMs = static_cast<int>(wholeNumber(option, value, 0, 600'000));
        } else if (option == "--damage") {
            line.replyFault.damageFraction = fraction(option, value);
        } else if (option == "--listen") {
            line.listen = listenAddress(option, value);
        } else if (option == "--listen-mode") {
            if (value != "rfc2217" && value != "raw") {
                throw std::invalid_argument(option + ": unknown mode '" + value +
                                            "' (known: rfc2217, raw)");
            }
            // Only recorded here; it is applied to line.listen after the loop.
            listenMode = value == "raw" ? ListenMode::Raw : ListenMode::Rfc2217;
        } else if (option == "--boot-fault") {
            line.bootFault = static_cast<BootFault>(lookUp(kBootFaults, option, value));
        } else {
            throw std::invalid_argument("unknown option '" + option + "'");
        }
    }
    // The two options must be given both or neither. Giving only one makes exactly one of the
    // strings empty.
    if (line.options.ftdiSimFolder.empty() != line.options.ftdiSerial.empty()) {
        throw std::invalid_argument("--ftdi-sim and --serial go together");
    }
    // Checked after the loop so that --listen-mode may precede --listen. It is refused outright
    // when no --listen was given.
    if (listenMode) {
        if (!line.listen) {
            throw std::invalid_argument("--listen-mode needs --listen");
        }
        line.listen->mode = *listenMode;
    }
    return line;
}

// The option list must be kept in step with parseCommandLine by hand. Nothing ties the two
// together.
std::string helpText() {
    return R"(Usage: rcterm-ampsim [OPTION]...
Plays the amplifier and its boot loader on a pseudo-terminal until SIGINT or SIGTERM.
Prints the device path, then the COM link path when --com is given, then the FTDI
device entry when --ftdi-sim is given, then the network address when --listen is
given, one line each.

  --com N              make the link comN in the terminal's ports folder
                       ($XDG_CONFIG_HOME/Dravik/ports, else ~/.config/Dravik/ports)
                       to the device, and remove it at exit
  --ftdi-sim FOLDER    with --serial: make the entry FOLDER/SERIAL, a link to the device,
                       so that rcterm-usb with RCTERM_FTDI_SIM=FOLDER finds the simulator
                       as the FTDI device of that serial number; removed at exit
  --serial SERIAL      the serial number of the simulated FTDI device
  --baud R             send and receive no faster than a serial line at R baud,
                       10 bits per byte (default 0: unpaced)
  --model BYTE         model byte of the identity reply, decimal or 0x hex (default 0)
  --log FILE           append one line per received frame: UTC time, then the bytes in hex
  --firmware-out FILE  write the firmware image received by the boot loader to FILE
                       on the restart command and at exit
  --seed N             seed of the random faults (default 1)
  --changing-screen    show the poll count at the right end of row 1, so that the
                       screen changes at every poll
  --fault KIND         spoil the display replies; KIND is one of
                         none, silence, wrong-sync, bad-length (NLEN not the complement),
                         wrong-type, wrong-sum, cut-short, pieces, garbage, random-damage
  --cut-after N        cut-short: bytes sent before the reply stops (default 10)
  --piece-size N       pieces: bytes per piece (default 100)
  --gap-ms N           pieces: pause between pieces in milliseconds (default 50)
  --damage F           random-damage: fraction 0..1 of replies with one byte flipped
                       (default 0.1)
  --boot-fault KIND    make the boot loader refuse; KIND is one of
                         none, no-ack-on-entry, no-ack-on-block-select,
                         wrong-sum-once, wrong-sum-always, wrong-final-sum
  --listen [HOST:]PORT open the device and serve it to one TCP client at a time
                       (another is refused while one is connected); HOST defaults
                       to 127.0.0.1, an IPv6 address goes in brackets, PORT 0 takes
                       a free port; prints the address to use, e.g.
                       rfc2217://127.0.0.1:40123; the control lines a client sets
                       (DTR ON, DTR OFF...) go to the --log file
  --listen-mode MODE   rfc2217 (Telnet with the Com Port Control Option, the
                       default) or raw (the bytes unchanged, no Telnet)
  -h, --help           show this text and exit
  --version            show the program's name and version and exit

Bad arguments end the program with status 2.
)";
}

}  // namespace rcterm::sim
