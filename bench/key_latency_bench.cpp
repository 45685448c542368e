#include <QTest>
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include "bench_terminal.h"
#include "percentile.h"

// From a key event delivered to the main window to the last byte of its frame read by the
// simulator, while the poller runs against the unpaced simulator.
namespace {

constexpr int kKeys = 500;
constexpr std::uint8_t kAntCode = 4;

}  // namespace

int main(int argc, char** argv) try {
    rcterm::bench::BenchTerminal terminal(argc, argv, 0, false);
    rcterm::TForm1& form = terminal.Form();
    rcterm::sim::AmpSimulator& sim = terminal.Sim();
    QTest::qWait(300);

    std::vector<double> ms;
    for (int i = 0; i < kKeys; ++i) {
        sim.clearFrames();
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(&form, Qt::Key_A);
        if (!QTest::qWaitFor(
                [&] {
                    for (const auto& frame : sim.frames()) {
                        if (frame.payload.size() == 1 && frame.payload[0] == kAntCode) {
                            ms.push_back(
                                std::chrono::duration<double, std::milli>(frame.time - start)
                                    .count());
                            return true;
                        }
                    }
                    return false;
                },
                2000)) {
            std::fprintf(stderr, "bench_key_latency: key %d never arrived\n", i);
            return 1;
        }
        QTest::qWait(3);  // keys a few milliseconds apart, landing anywhere in the poll cycle
    }
    const double median = rcterm::bench::Percentile(ms, 0.5);
    const double p99 = rcterm::bench::Percentile(ms, 0.99);
    std::printf(
        "key latency over %d keys while polling: median %.3f ms, p99 %.3f ms "
        "(target p99 <= 5 ms, ratio %.3f)\n",
        kKeys, median, p99, p99 / 5.0);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "bench_key_latency: %s\n", error.what());
    return 1;
}
