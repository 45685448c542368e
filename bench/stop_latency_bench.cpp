#include <QAction>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include "app/connection_control.h"
#include "app/main_actions.h"
#include "bench_program.h"
#include "bench_terminal.h"
#include "percentile.h"

// Disconnect pressed while the poller waits in a reply that stopped after its STATUS byte: the
// payload read alone would wait 37 s (rcterm-serial) or its 1200 ms read time-out (rcterm-usb).
// What the window thread spends in the action, against the 250 ms within which stopping must
// answer whatever the line does.
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTrials = 20;
constexpr double kBudgetMs = 250.0;
// Sync bytes, LEN, its complement, type and STATUS go out; the payload never comes.
constexpr rcterm::sim::ReplyFaultConfig kStalledReply{rcterm::sim::ReplyFault::CutShort, 9};

}  // namespace

int main(int argc, char** argv) try {
    rcterm::bench::BenchTerminal terminal(argc, argv, 0, rcterm::bench::kBenchUsb);
    rcterm::TForm1& form = terminal.Form();
    rcterm::sim::AmpSimulator& sim = terminal.Sim();
    rcterm::MainActions& actions = form.Actions();

    std::vector<double> ms;
    for (int i = 0; i < kTrials; ++i) {
        sim.setReplyFault(kStalledReply);
        const std::size_t polls = sim.pollCount();
        if (!QTest::qWaitFor([&] { return sim.pollCount() > polls; }, 5000)) {
            std::fprintf(stderr, "bench_stop_latency: no poll in trial %d\n", i);
            return 1;
        }
        // Somewhere inside the payload's wait, a different moment each trial.
        QTest::qWait(20 + 25 * i);
        const auto start = Clock::now();
        actions.actClose->trigger();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

        sim.setReplyFault({});
        actions.actOpen->trigger();
        if (!QTest::qWaitFor([&] { return form.Connection().PollerRunning(); }, 10000)) {
            std::fprintf(stderr, "bench_stop_latency: not online again in trial %d\n", i);
            return 1;
        }
    }
    const double median = rcterm::bench::Percentile(ms, 0.5);
    const double worst = rcterm::bench::Percentile(ms, 1.0);
    std::printf(
        "%s Disconnect during a stalled reply over %d trials: median %.3f ms, worst %.3f ms "
        "(target <= %.0f ms, ratio %.3f)\n",
        rcterm::bench::ProgramName(), kTrials, median, worst, kBudgetMs, worst / kBudgetMs);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "bench_stop_latency: %s\n", error.what());
    return 1;
}
