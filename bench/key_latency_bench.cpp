#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/connection_control.h"
#include "app/mainform.h"
#include "app/program_description.h"
#include "app/qt_prompts.h"
#include "app/qt_window_thread.h"
#include "sim/amp_simulator.h"

// From a key event delivered to the main window to the last byte of its frame read by the
// simulator, while the poller runs against the unpaced simulator.
namespace {

constexpr int kComNumber = 5;
constexpr int kKeys = 500;
constexpr std::uint8_t kAntCode = 4;

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);

    rcterm::sim::SimOptions options;
    options.comNumber = kComNumber;
    rcterm::sim::AmpSimulator sim(options);
    sim.start();

    rcterm::QtWindowThread windowThread;
    rcterm::QtPrompts prompts;
    rcterm::TForm1 form(rcterm::SerialProgram(), prompts, windowThread);
    form.show();
    form.activateWindow();
    form.Settings().comNumber = kComNumber;
    form.RequestConnectNow();
    if (!QTest::qWaitFor([&] { return form.Connection().Online(); }, 10000)) {
        std::fprintf(stderr, "bench_key_latency: the terminal did not go online\n");
        return 1;
    }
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
    const double median = Percentile(ms, 0.5);
    const double p99 = Percentile(ms, 0.99);
    std::printf(
        "key latency over %d keys while polling: median %.3f ms, p99 %.3f ms "
        "(target p99 <= 5 ms, ratio %.3f)\n",
        kKeys, median, p99, p99 / 5.0);
    form.close();
    return 0;
}
