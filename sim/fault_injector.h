#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "sim/faults.h"
#include "sim/reply_piece.h"

namespace rcterm::sim {

// Spoils display replies as the configured fault says, with a seeded, repeatable randomness.
class FaultInjector {
  public:
    explicit FaultInjector(unsigned seed);

    // Throws std::invalid_argument for a piece size of 0, a negative gap or a damage
    // fraction outside 0..1.
    void setConfig(const ReplyFaultConfig& config);
    const ReplyFaultConfig& config() const { return config_; }

    // What goes on the line instead of the good reply: no pieces at all for silence.
    std::vector<ReplyPiece> apply(std::vector<std::uint8_t> reply);

  private:
    ReplyFaultConfig config_;
    std::mt19937 random_;
};

}  // namespace rcterm::sim
