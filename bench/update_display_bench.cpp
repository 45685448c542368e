#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "display/display_canvas.h"

// One redraw of the whole screen (320 cells, every eighth one inverse) into a 244 x 68 image,
// as after every poll reply that brings a new screen, compared with a budget of 50 us per
// redraw.
namespace {

constexpr double kTargetSeconds = 50e-6;

void BM_DrawScreen(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(rcterm::kImageHeight * rcterm::kImageRowBytes);
    rcterm::DisplayCanvas::RowPointers rows{};
    for (int y = 0; y < rcterm::kImageHeight; ++y) {
        rows[y] = pixels.data() + y * rcterm::kImageRowBytes;
    }
    rcterm::DisplayCanvas canvas(rows);
    canvas.SetPaperColor(rcterm::OnlineColor);
    canvas.ClearDisplay();

    std::array<std::uint8_t, rcterm::kScreenBytes> screen{};
    for (std::size_t i = 0; i < rcterm::kScreenCodeBytes; ++i) {
        screen[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 0x21 + i % 58 : 0x80 + i % 96);
    }
    for (std::size_t c = 0; c < rcterm::kScreenColumns; ++c) {
        screen[rcterm::kScreenCodeBytes + c] = static_cast<std::uint8_t>(1u << (c % 8));
    }

    // Two screens one cell apart, taken in turn: the same screen again would draw nothing.
    std::array<std::uint8_t, rcterm::kScreenBytes> next = screen;
    next[0] = static_cast<std::uint8_t>(screen[0] + 1);
    bool drawNext = false;

    std::vector<double> seconds;
    for (auto _ : state) {
        drawNext = !drawNext;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(canvas.DrawScreen(drawNext ? next : screen));
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    state.counters["median_us"] = median * 1e6;
    state.counters["ratio"] = median / kTargetSeconds;
    std::printf("screen redraw: median %.2f us, target %.0f us, ratio %.3f (target <= 1)\n",
                median * 1e6, kTargetSeconds * 1e6, median / kTargetSeconds);
}

BENCHMARK(BM_DrawScreen)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
