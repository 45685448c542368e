#pragma once

#include <cstdint>
#include <vector>

namespace rcterm::sim {

// A run of reply bytes written after a pause: delayMs counts from the end of the previous
// piece, or from the arrival of the frame being answered for the first piece.
struct ReplyPiece {
    int delayMs = 0;
    std::vector<std::uint8_t> bytes;
};

}  // namespace rcterm::sim
