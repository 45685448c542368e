#pragma once

#include <memory>

#include "platform/serial_port.h"
#include "sim/amp_simulator.h"

namespace rcterm::test {

// The simulator on a pseudo-terminal and a serial port opened on it, as the terminal opens one.
struct SimLink {
    explicit SimLink(sim::SimOptions options = {});

    // Opens (or reopens) the port on the simulator's device and configures it for 115200 baud.
    void OpenPort();

    sim::AmpSimulator sim;
    std::unique_ptr<SerialPort> port;
};

}  // namespace rcterm::test
