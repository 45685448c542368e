#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rcterm {

// What the arguments of rcterm-pk4 ask for.
struct Pk4CommandLine {
    enum class Command { None, Info, Verify, Build, Flash };
    Command command = Command::None;
    bool help = false;
    bool version = false;
    std::string input;                  // the package of info, verify and flash, the image of build
    std::string output;                 // build: -o FILE
    std::optional<std::uint8_t> model;  // verify: --model BYTE
    bool usb = false;                   // verify: --usb
    std::vector<std::uint8_t> blockIds;         // build: --block-ids LIST
    std::optional<std::uint8_t> scrambleModel;  // build: --scramble MODEL
    int port = 0;                               // flash: --port N (a COM number)
    std::string device;                         // flash: --device PATH
};

// A bad command line: the message names the offending argument; command is the one named before
// it, so that the usage shown is that command's.
class Pk4ArgumentError : public std::invalid_argument {
  public:
    Pk4ArgumentError(const std::string& message, Pk4CommandLine::Command named);

    Pk4CommandLine::Command command;
};

// Reads the arguments after the program name. Throws Pk4ArgumentError.
Pk4CommandLine ParsePk4CommandLine(const std::vector<std::string>& args);

// The command's name as typed; empty for none.
std::string Pk4CommandName(Pk4CommandLine::Command command);

// The text that --help prints, for the program or for one command.
std::string Pk4HelpText(Pk4CommandLine::Command command);

}  // namespace rcterm
