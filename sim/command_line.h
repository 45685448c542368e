#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/amp_simulator.h"
#include "sim/faults.h"
#include "sim/network_listener.h"

namespace rcterm::sim {

// What the arguments of rcterm-ampsim ask for.
struct CommandLine {
    SimOptions options;
    ReplyFaultConfig replyFault;
    BootFault bootFault = BootFault::None;
    // Set: serve the simulator's line over TCP as well.
    std::optional<ListenOptions> listen;
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program name. Throws std::invalid_argument with a message
// that names the offending argument.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The text that --help prints.
std::string helpText();

}  // namespace rcterm::sim
