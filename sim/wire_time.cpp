/*
 * Turns a byte count and baud rate into time on the wire, ten bits a byte; unpaced lines take
 * none.
 */
#include "sim/wire_time.h"

#include <cstdint>

namespace rcterm::sim {

std::chrono::nanoseconds wireTime(std::size_t count, int baud) {
    if (baud <= 0) {
        return std::chrono::nanoseconds{0};
    }
    constexpr std::int64_t kBitsNanoseconds = 10LL * 1'000'000'000LL;
    const auto bytes = static_cast<std::int64_t>(count);
    // Adding baud - 1 rounds up: one byte at 115200 baud gives 86806 ns.
    return std::chrono::nanoseconds{(bytes * kBitsNanoseconds + baud - 1) / baud};
}

}  // namespace rcterm::sim
