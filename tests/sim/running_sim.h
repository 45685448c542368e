#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "raw_line.h"
#include "sim/amp_simulator.h"

namespace rcterm::sim::test {

// A started simulator with a raw line open on its slave.
struct RunningSim {
    explicit RunningSim(SimOptions options = {});

    // Writes a frame and reads up to replySize bytes of the answer.
    std::vector<std::uint8_t> exchange(const std::vector<std::uint8_t>& frame,
                                       std::size_t replySize,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(2));
    // Polls and returns the checked display reply.
    DisplayReply poll();
    // Writes a frame whose answer is silence, and waits until the simulator has taken it.
    void send(const std::vector<std::uint8_t>& frame);

    AmpSimulator sim;
    std::unique_ptr<RawLine> line;
};

}  // namespace rcterm::sim::test
