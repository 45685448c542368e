#pragma once

#include <chrono>
#include <cstddef>

namespace rcterm::sim {

// Gives each received byte the time it would have arrived on a serial line: bytes follow one
// another at the line's rate from the moment they were read, never sooner.
class InputPacer {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A chunk of bytes was read at readTime; baud 0 means unpaced.
    void beginChunk(TimePoint readTime, int baud);
    // The arrival time of the next byte of the current chunk.
    TimePoint nextByte();

  private:
    TimePoint chunkStart_{};
    TimePoint lineFree_{};
    std::size_t index_ = 0;
    int baud_ = 0;
};

}  // namespace rcterm::sim
