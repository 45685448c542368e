#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include "app/main_actions.h"
#include "bench_program.h"
#include "bench_terminal.h"

// The main window polling the simulator paced at 115200 baud: the cycle rate against its limit
// (80 ms pause plus the wire time of poll and reply), and the cost of one paint at preset 5.
namespace {

constexpr int kBaud = 115200;
// rcterm-usb's poll frame has five sync bytes instead of three.
constexpr int kPollFrameBytes = rcterm::bench::kBenchUsb ? 8 : 6;
constexpr double kWireSeconds = 10.0 * (kPollFrameBytes + 371) / kBaud;
constexpr double kCycleLimitSeconds = 0.080 + kWireSeconds;
constexpr int kMeasureSeconds = 10;

// A plain event loop, as the program runs one: QTest::qWait sleeps between its rounds of
// events, which would hold up the poller's synchronised calls.
void RunEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double MeasurePollRate(rcterm::sim::AmpSimulator& sim) {
    const std::size_t first = sim.pollCount();
    QElapsedTimer timer;
    timer.start();
    RunEventLoop(kMeasureSeconds * 1000);
    const std::size_t polls = sim.pollCount() - first;
    return static_cast<double>(polls) / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
}

double MedianPaintMs(rcterm::TForm1& form) {
    std::vector<double> ms;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        form.FormPaint();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) try {
    rcterm::bench::BenchTerminal terminal(argc, argv, kBaud, rcterm::bench::kBenchUsb,
                                          rcterm::bench::kBenchRemote);
    rcterm::TForm1& form = terminal.Form();
    rcterm::sim::AmpSimulator& sim = terminal.Sim();
    RunEventLoop(500);
    const double rate = MeasurePollRate(sim);
    const double limit = 1.0 / kCycleLimitSeconds;
    std::printf(
        "%s poll cycle at %d baud: %.3f cycles/s, limit %.3f cycles/s (cycle %.1f ms), "
        "ratio %.3f (target >= 0.97)\n",
        rcterm::bench::ProgramName(), kBaud, rate, limit, kCycleLimitSeconds * 1e3, rate / limit);

    form.Actions().actFreeze->trigger();  // no poll draws while the paint is timed
    form.Actions().actPreset[4]->trigger();
    QTest::qWait(200);
    const QSize outer = form.OuterSize();
    const double paint = MedianPaintMs(form);
    std::printf("%s FormPaint at preset 5 (%dx%d): median %.3f ms, ratio %.3f to the 3 ms target\n",
                rcterm::bench::ProgramName(), outer.width(), outer.height(), paint, paint / 3.0);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "bench_poll_cycle: %s\n", error.what());
    return 1;
}
