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

// The name a benchmark's lines begin with.
const char* ProgramName() {
    return kBenchUsb ? "rcterm-usb" : "rcterm-serial";
}

}  // namespace
}  // namespace rcterm::bench
