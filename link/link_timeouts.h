#pragma once

#include <chrono>
#include <cstddef>

namespace rcterm {

// The time-outs of every transfer on the link, whatever transport carries it: a read ends after
// a gap longer than readInterval between two bytes or when its total time is used up; a write
// gives up when its total time is used up. Totals grow by a per-byte part with the count.
struct LinkTimeouts {
    std::chrono::milliseconds readInterval;
    std::chrono::milliseconds readPerByte;
    std::chrono::milliseconds readConstant;
    std::chrono::milliseconds writePerByte;
    std::chrono::milliseconds writeConstant;

    constexpr std::chrono::milliseconds ReadTotal(std::size_t count) const {
        return readConstant + readPerByte * static_cast<std::chrono::milliseconds::rep>(count);
    }
    constexpr std::chrono::milliseconds WriteTotal(std::size_t count) const {
        return writeConstant + writePerByte * static_cast<std::chrono::milliseconds::rep>(count);
    }
};

// A poll without an answer thus costs 1300 ms for its 3 sync bytes before the next cycle.
inline constexpr LinkTimeouts kLinkTimeouts{
    .readInterval = std::chrono::milliseconds(200),
    .readPerByte = std::chrono::milliseconds(100),
    .readConstant = std::chrono::milliseconds(1000),
    .writePerByte = std::chrono::milliseconds(100),
    .writeConstant = std::chrono::milliseconds(1000),
};

}  // namespace rcterm
