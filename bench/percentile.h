#pragma once

#include <vector>

namespace rcterm::bench {

// The value below which the given fraction (0 to 1) of the samples lie; samples is not empty.
double Percentile(std::vector<double> samples, double fraction);

}  // namespace rcterm::bench
