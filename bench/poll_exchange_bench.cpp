/*
 * Opens the simulator's device as a serial port at 115200 baud and runs a fixed number of timed
 * display poll exchanges over it. Every exchange must come back ScreenReady, or the run is skipped
 * with an error. Once the loop ends, the times are sorted and the median is reported three ways:
 * as counters for the benchmark library, as a printed line, and as a ratio to the wire time.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "link/display_poll.h"
#include "platform/serial_port.h"
#include "sim/amp_simulator.h"

// One display poll exchange against the simulator paced like a real line at 115200 baud,
// compared with the pure wire time of the 6-byte poll and the 371-byte reply.
namespace {

constexpr int kBaud = 115200;
// Each byte costs ten bit times on the line, so 377 bytes at 115200 baud give 3770 / 115200 ≈
// 32.73 ms.
constexpr double kWireSeconds = 10.0 * (6 + 371) / kBaud;

void BM_PollExchange(benchmark::State& state) {
    rcterm::sim::SimOptions options;
    options.baud = kBaud;
    rcterm::sim::AmpSimulator sim(options);
    sim.start();
    // A failed open yields an empty result, so the benchmark is skipped rather than run against no
    // device.
    auto port = rcterm::SerialPort::OpenAttempt(sim.devicePath());
    if (!port) {
        state.SkipWithError("cannot open the simulator's device");
        return;
    }
    port->Configure(kBaud);
    std::array<std::uint8_t, rcterm::kReplyBufferSize> replyBuffer{};
    std::uint8_t status = 0;
    std::vector<double> seconds;
    // The same reply buffer and status byte are reused on every pass, so only the exchange itself
    // is timed.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto outcome =
            rcterm::ExchangeDisplayPoll(*port, rcterm::LinkKind::Serial, replyBuffer, status);
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (outcome != rcterm::PollOutcome::ScreenReady) {
            state.SkipWithError("poll reply not accepted");
            return;
        }
    }
    std::sort(seconds.begin(), seconds.end());
    // With the 200 fixed iterations this is index 100, the upper of the two middle values.
    const double median = seconds[seconds.size() / 2];
    state.counters["wire_ms"] = kWireSeconds * 1e3;
    state.counters["median_ms"] = median * 1e3;
    state.counters["ratio"] = median / kWireSeconds;
    std::printf(
        "poll exchange at %d baud: median %.2f ms, wire %.2f ms, ratio %.3f (target <= 1.05)\n",
        kBaud, median * 1e3, kWireSeconds * 1e3, median / kWireSeconds);
}

// UseRealTime makes the library's own figure wall-clock time, which counts the waiting on the
// paced line.
BENCHMARK(BM_PollExchange)->Iterations(200)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
