/*
 * Saves settings whose COM number matches the simulator's, starts the simulator and then launches
 * the serial program as a separate offscreen process. Once the program is seen polling, it samples
 * the program's CPU time from /proc across a 30 s window and reads its peak resident memory. It
 * prints the poll count, the CPU share of one core and the peak in MB, then stops the program.
 */
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <cstdio>

#include "own_user_folders.h"
#include "process_stats.h"
#include "program/program_description.h"
#include "settings/qsettings_store.h"
#include "settings/save_settings.h"
#include "settings/settings_values.h"
#include "sim/amp_simulator.h"

// The whole program polling the simulator (paced at 115200 baud) for 30 s: its CPU time as a
// share of one core and its peak resident memory.
namespace {

constexpr int kComNumber = 5;
constexpr int kSeconds = 30;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const rcterm::bench::OwnUserFolders folders;

    // A complete settings key that names the simulator's port.
    rcterm::SettingsValues values;
    // Only the port number is set; every other field keeps its default value.
    values.comNumber = kComNumber;
    {
        rcterm::QSettingsStore store(rcterm::SerialProgram());
        rcterm::SaveSettings(store, rcterm::SerialProgram(), values,
                             rcterm::KeypadWindowsShown{true, false});
        // A true result from Sync is taken as a failed write.
        if (store.Sync()) {
            std::fprintf(stderr, "bench_program_load: cannot write the settings\n");
            return 1;
        }
    }

    rcterm::sim::SimOptions options;
    options.baud = 115200;
    options.comNumber = kComNumber;
    rcterm::sim::AmpSimulator sim(options);
    sim.start();

    QProcess terminal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without any display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    terminal.setProcessEnvironment(environment);
    terminal.start(RCTERM_SERIAL_PROGRAM, QStringList{});
    if (!terminal.waitForStarted(5000) ||
        !QTest::qWaitFor([&] { return sim.pollCount() > 5; }, 15000)) {
        std::fprintf(stderr, "bench_program_load: the terminal does not poll\n");
        return 1;
    }
    const qint64 pid = terminal.processId();
    const double cpuStart = rcterm::bench::CpuSeconds(pid);
    const std::size_t pollsStart = sim.pollCount();
    const auto start = std::chrono::steady_clock::now();
    QTest::qWait(kSeconds * 1000);
    // The real elapsed time is used as the divisor, not kSeconds, because the wait can run longer
    // than asked.
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = rcterm::bench::CpuSeconds(pid) - cpuStart;
    const long peakKb = rcterm::bench::PeakResidentKb(pid);
    const std::size_t polls = sim.pollCount() - pollsStart;
    terminal.terminate();
    terminal.waitForFinished(5000);

    std::printf(
        "program polling for %.0f s: %zu polls, CPU %.2f %% of one core (target <= 3 %%), "
        "peak resident %.1f MB (target <= 80 MB)\n",
        wall, polls, 100.0 * cpu / wall, static_cast<double>(peakKb) / 1024.0);
    return 0;
}
