#pragma once

#include <chrono>
#include <cstddef>

#include "sim/panel_state.h"
#include "sim/reply_encoder.h"

namespace rcterm::sim {

// The screen the front panel shows in the given state at the given time.
Screen paintPanel(const PanelState& state, std::chrono::steady_clock::time_point now);

// screen with the poll count written at the right end of row 1.
Screen stampPollCount(const Screen& screen, std::size_t polls);

// The screen shown while the boot loader runs.
Screen paintBootLoader(std::size_t blocksReceived);

}  // namespace rcterm::sim
