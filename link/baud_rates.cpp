/*
 * Maps a stored baud index to its rate, routing any index outside 0 to 6 to the fallback index
 * first.
 */
#include "link/baud_rates.h"

#include <array>

namespace rcterm {

int ValidBaudIndex(int index) {
    return index >= 0 && index < kBaudIndexCount ? index : kFallbackBaudIndex;
}

int BaudRateOfIndex(int index) {
    static constexpr std::array<int, kBaudIndexCount> kRates{9600,  14400, 19200, 28800,
                                                             38400, 57600, 115200};
    // Index 9 or -1 thus gives kRates[6], 115200.
    return kRates[ValidBaudIndex(index)];
}

}  // namespace rcterm
