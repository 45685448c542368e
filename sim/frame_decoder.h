#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "sim/received_frame.h"

namespace rcterm::sim {

// Cuts the received byte stream into command frames: a run of three or more 0x55, LEN (0 for
// a 4096-byte payload), the payload and its check byte. Bytes outside a frame are skipped.
class FrameDecoder {
  public:
    using Clock = std::chrono::steady_clock;

    // A frame begun and then silent for longer than this is dropped.
    static constexpr std::chrono::milliseconds kSilenceLimit{1000};

    // Takes one byte with the time it counts as arrived; returns the frame it completes.
    std::optional<ReceivedFrame> push(std::uint8_t byte, Clock::time_point time);

    // Bytes skipped as garbage or dropped with an abandoned frame, since construction.
    std::size_t discardedBytes() const { return discarded_; }

  private:
    enum class State { Hunting, Payload, Check };

    void abandon();

    State state_ = State::Hunting;
    ReceivedFrame frame_;
    std::size_t payloadSize_ = 0;
    Clock::time_point lastByte_{};
    std::size_t discarded_ = 0;
};

}  // namespace rcterm::sim
