/*
 * The simulator's entry point parses the arguments and either prints help or the version, or runs
 * the simulator until SIGINT or SIGTERM. On start it writes the device path, any link paths and
 * any listener address to stdout, one per line. Then it checks every 100 ms for the stop flag and
 * prints each new error once. It exits with 2 on a usage error, 1 on a failure or a failed help
 * write, and 0 otherwise.
 */
#include <atomic>
#include <chrono>
#include <csignal>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "program/command_line_texts.h"
#include "sim/amp_simulator.h"
#include "sim/command_line.h"
#include "sim/network_listener.h"

namespace {

constexpr char kProgram[] = "rcterm-ampsim";

// Lock-free, so the handler may set it; atomic, because any of the simulator's threads may be
// the one the signal interrupts.
std::atomic<bool> stopSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onStopSignal(int) {
    stopSignal = true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace rcterm::sim;
    CommandLine line;
    try {
        line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << rcterm::UsageErrorText(kProgram, error.what(), helpText(),
                                            std::string(kProgram) + " --help");
        // Exit status 2 marks a bad command line, apart from the 1 used for runtime failures.
        return 2;
    }
    if (line.help || line.version) {
        std::cout << (line.help ? helpText() : rcterm::VersionText(kProgram)) << std::flush;
        // A failed write of the help or version text shows in the stream state and turns into exit
        // status 1.
        return std::cout ? 0 : 1;
    }
    // A signal that arrives during start only sets the flag, and the loop below then ends before
    // its first sleep.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    try {
        AmpSimulator simulator(line.options);
        simulator.setReplyFault(line.replyFault);
        simulator.setBootFault(line.bootFault);
        simulator.start();
        // std::endl flushes each path, so a process reading this output gets it while the
        // simulator keeps running.
        std::cout << simulator.devicePath() << std::endl;
        if (!simulator.comLinkPath().empty()) {
            std::cout << simulator.comLinkPath() << std::endl;
        }
        if (!simulator.ftdiLinkPath().empty()) {
            std::cout << simulator.ftdiLinkPath() << std::endl;
        }
        std::unique_ptr<NetworkListener> listener;
        if (line.listen) {
            listener = std::make_unique<NetworkListener>(
                *line.listen, simulator.devicePath(),
                [&simulator](const std::string& text) { simulator.logNote(text); });
            listener->start();
            std::cout << listener->address() << std::endl;
        }
        std::string reported;
        std::string reportedListener;
        // The signal handler may only set a flag, so the main thread looks at it now and then.
        while (!stopSignal) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // An error is compared with the last one printed, so an error that stays the same is
            // written only once.
            if (const std::string error = simulator.lastError(); error != reported) {
                std::cerr << "rcterm-ampsim: " << error << '\n';
                reported = error;
            }
            if (listener) {
                if (const std::string error = listener->lastError(); error != reportedListener) {
                    std::cerr << "rcterm-ampsim: " << error << '\n';
                    reportedListener = error;
                }
            }
        }
        // The listener holds the device open and writes to the simulator's log: it goes first.
        listener.reset();
        simulator.stop();
        // stop may leave a last error that the loop never saw.
        if (const std::string error = simulator.lastError(); error != reported) {
            std::cerr << "rcterm-ampsim: " << error << '\n';
        }
    } catch (const std::exception& error) {
        std::cerr << "rcterm-ampsim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
