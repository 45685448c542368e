/*
 * Wraps a started simulator and a raw line on its device. The constructor starts the simulator,
 * then opens the line. exchange writes a frame and then reads. send confirms delivery from the
 * simulator's frame record, since no reply comes.
 */
#include "running_sim.h"

#include <stdexcept>

namespace rcterm::sim::test {

RunningSim::RunningSim(SimOptions options) : sim(std::move(options)) {
    sim.start();
    line = std::make_unique<RawLine>(sim.devicePath());
}

std::vector<std::uint8_t> RunningSim::exchange(const std::vector<std::uint8_t>& frame,
                                               std::size_t replySize,
                                               std::chrono::milliseconds timeout) {
    line->write(frame);
    return line->read(replySize, timeout);
}

DisplayReply RunningSim::poll() {
    return readDisplayReply(exchange(keyFrame(0x80), 371));
}

void RunningSim::send(const std::vector<std::uint8_t>& frame) {
    // Counting frames before writing lets send tell that this frame, not an earlier one, was
    // taken.
    const std::size_t before = sim.frames().size();
    line->write(frame);
    if (!sim.waitForFrames(before + 1, std::chrono::seconds(2))) {
        throw std::runtime_error("the simulator did not take the frame");
    }
}

}  // namespace rcterm::sim::test
