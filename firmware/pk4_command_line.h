#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rcterm {

// What the arguments of rcterm-pk4 ask for.
struct Pk4CommandLine {
    enum class Command { None, Info, Verify, Build, Flash };
    Command command = Command::None;
    bool help = false;
    std::string input;                  // the package of info, verify and flash, the image of build
    std::string output;                 // build: -o FILE
    std::optional<std::uint8_t> model;  // verify: --model BYTE
    bool usb = false;                   // verify: --usb
    std::vector<std::uint8_t> blockIds;         // build: --block-ids LIST
    std::optional<std::uint8_t> scrambleModel;  // build: --scramble MODEL
    int port = 0;                               // flash: --port N (a COM number)
    std::string device;                         // flash: --device PATH
};

// Reads the arguments after the program name. Throws std::invalid_argument with a message that
// names the offending argument.
Pk4CommandLine ParsePk4CommandLine(const std::vector<std::string>& args);

// The text that --help prints, for the program or for one command.
std::string Pk4HelpText(Pk4CommandLine::Command command);

}  // namespace rcterm
