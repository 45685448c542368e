#pragma once

#include <chrono>
#include <cstddef>

namespace rcterm::sim {

// How long count bytes take on a line at baud, ten bits a byte, rounded up; zero when unpaced.
std::chrono::nanoseconds wireTime(std::size_t count, int baud);

}  // namespace rcterm::sim
