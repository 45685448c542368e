#pragma once

#include <cstdint>

// What /proc tells about a running process, for the benchmarks that start a whole program.
namespace rcterm::bench {

// utime + stime of a process, all its threads, in seconds (whole clock ticks); -1 when it
// cannot be read.
double CpuSeconds(std::int64_t pid);

// Time on a CPU of the threads a process has now, in seconds, from the scheduler's own count in
// nanoseconds: fine enough for a share of a core well below one per cent. -1 when it cannot be
// read.
double RunSeconds(std::int64_t pid);

// The same for one thread of the process; the main thread's id is the process id.
double ThreadRunSeconds(std::int64_t pid, std::int64_t tid);

// Peak resident memory (VmHWM) in kB; -1 when it cannot be read.
long PeakResidentKb(std::int64_t pid);

}  // namespace rcterm::bench
