#include "link/baud_rates.h"

#include <array>

namespace rcterm {

int BaudRateOfIndex(int index) {
    static constexpr std::array<int, kBaudIndexCount> kRates{9600,  14400, 19200, 28800,
                                                             38400, 57600, 115200};
    if (index < 0 || index >= kBaudIndexCount) {
        return kRates.back();
    }
    return kRates[index];
}

}  // namespace rcterm
