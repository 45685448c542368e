/*
 * Starts the simulator, then opens and configures a serial port on its device.
 */
#include "support/sim_link.h"

#include <stdexcept>

namespace rcterm::test {

SimLink::SimLink(sim::SimOptions options) : sim(std::move(options)) {
    sim.start();
    OpenPort();
}

void SimLink::OpenPort() {
    // The old port is destroyed before the new one is opened on the same device.
    port.reset();
    port = SerialPort::OpenAttempt(sim.devicePath());
    if (!port) {
        throw std::runtime_error("cannot open the simulator's device " + sim.devicePath());
    }
    port->Configure(115200);
}

}  // namespace rcterm::test
