#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace rcterm::sim {

// One command frame as the amplifier received it.
struct ReceivedFrame {
    std::chrono::steady_clock::time_point time;  // when its last byte was read (paced: was due)
    std::vector<std::uint8_t> bytes;             // the whole frame as received, sync bytes included
    int syncCount = 0;                           // number of 0x55 before LEN
    std::vector<std::uint8_t> payload;           // LEN bytes (4096 when LEN is 0)
    bool checkOk = false;                        // CHK matched
};

}  // namespace rcterm::sim
