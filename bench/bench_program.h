#pragma once

// Which program a window benchmark measures: the same source builds it once for rcterm-serial
// and, with RCTERM_BENCH_USB defined, once for rcterm-usb. Internal to each benchmark's main.
namespace rcterm::bench {
namespace {

#ifdef RCTERM_BENCH_USB
constexpr bool kBenchUsb = true;
#else
constexpr bool kBenchUsb = false;
#endif
// With RCTERM_BENCH_REMOTE, rcterm-serial reaches the simulator through ser2net on loopback.
#ifdef RCTERM_BENCH_REMOTE
constexpr bool kBenchRemote = true;
#else
constexpr bool kBenchRemote = false;
#endif

// The name a benchmark's lines begin with.
const char* ProgramName() {
    return kBenchUsb ? "rcterm-usb" : kBenchRemote ? "rcterm-serial via ser2net" : "rcterm-serial";
}

}  // namespace
}  // namespace rcterm::bench
