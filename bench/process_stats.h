#pragma once

#include <cstdint>

// What /proc tells about a running process, for the benchmarks that start a whole program.
namespace rcterm::bench {

// utime + stime of a process, in seconds; -1 when it cannot be read.
double CpuSeconds(std::int64_t pid);

// Peak resident memory (VmHWM) in kB; -1 when it cannot be read.
long PeakResidentKb(std::int64_t pid);

}  // namespace rcterm::bench
