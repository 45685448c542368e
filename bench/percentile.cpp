/*
 * Nearest rank on a sorted copy, rounding down: five samples at 0.99 give index floor(3.96) = 3,
 * the second largest.
 */
#include "percentile.h"

#include <algorithm>
#include <cstddef>

namespace rcterm::bench {

double Percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
    return samples[index];
}

}  // namespace rcterm::bench
