#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "link/command_frame.h"
#include "sim/faults.h"

namespace rcterm::sim {

// The amplifier's boot loader: acknowledges entry and block selects, keeps each data block
// and confirms it with its sum, and answers the verify command with the package sum.
// Each handler returns the reply to send; an empty reply means silence.
class BootLoader {
  public:
    bool active() const { return active_; }
    void setFault(BootFault fault) { fault_ = fault; }
    BootFault fault() const { return fault_; }

    // Code 0x66. Entering from the application starts a new session with an empty image.
    std::vector<std::uint8_t> enter();
    std::vector<std::uint8_t> selectBlock(std::uint8_t blockId);
    // A data frame; a block whose check byte is wrong is refused with the complemented sum.
    std::vector<std::uint8_t> receiveBlock(const std::vector<std::uint8_t>& data, bool checkOk);
    std::vector<std::uint8_t> verify();
    // Restart command or going online: back to the application, keeping the image.
    void leave() { active_ = false; }

    // The blocks of the last session in the order received, a resent block replacing its
    // first copy; and their ids.
    std::vector<std::uint8_t> image() const;
    std::vector<std::uint8_t> blockIds() const;
    std::size_t blockCount() const { return blocks_.size(); }

  private:
    struct Block {
        std::uint8_t id = 0;
        std::vector<std::uint8_t> data;
        std::uint32_t sum = 0;
    };

    bool active_ = false;
    BootFault fault_ = BootFault::None;
    std::optional<std::uint8_t> selected_;
    // Index of the block stored since the last select: a resend after a refused sum replaces it.
    std::optional<std::size_t> stored_;
    std::size_t dataFrames_ = 0;
    std::vector<Block> blocks_;
};

}  // namespace rcterm::sim
