#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "link/baud_rates.h"
#include "own_user_folders.h"
#include "private_x_server.h"
#include "process_stats.h"
#include "program/program_description.h"
#include "settings/qsettings_store.h"
#include "settings/save_settings.h"
#include "settings/settings_values.h"
#include "sim/amp_simulator.h"

// The whole rcterm-serial polling the simulator under a real X server (Xvfb): its CPU time as a
// share of one core at presets 3 and 5, with a screen that stays the same and with one that
// changes at every poll. Drawing is what a poll costs the window, and the offscreen platform
// does not show what it costs under X. The window thread's share and the X server's are shown
// beside it; the rest of the program's time is the poller reading the replies.
namespace {

constexpr int kComNumber = 5;
constexpr int kSettleMs = 1500;
constexpr int kMeasureSeconds = 10;
constexpr double kStaticTargetPercent = 0.5;
constexpr double kChangingTargetPercent = 2.0;

struct Figures {
    double pollsPerSecond = 0;
    double programPercent = 0;
    double windowThreadPercent = 0;
    double serverPercent = 0;
};

// A settings key of its own for each run, naming the simulator's port and the preset.
void WriteSettings(const QString& configFolder, int preset) {
    // QSettings keeps the folder it found first; each run has a folder of its own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configFolder);
    rcterm::SettingsValues values;
    values.comNumber = kComNumber;
    values.presetItem = preset;
    rcterm::QSettingsStore store(rcterm::SerialProgram());
    rcterm::SaveSettings(store, rcterm::SerialProgram(), values,
                         rcterm::KeypadWindowsShown{true, false});
    if (store.Sync()) {
        throw std::runtime_error("cannot write the settings");
    }
}

Figures Measure(const rcterm::bench::PrivateXServer& x, int preset, bool changing) {
    const rcterm::bench::OwnUserFolders folders;
    WriteSettings(folders.ConfigPath(), preset);

    rcterm::sim::SimOptions options;
    options.baud = rcterm::BaudRateOfIndex(rcterm::SettingsValues{}.baudIndex);
    options.comNumber = kComNumber;
    options.changingScreen = changing;
    rcterm::sim::AmpSimulator sim(options);
    sim.start();

    QProcess terminal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", x.Display());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // The private server has no session bus; D-Bus clients get none instead of looking for one.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    terminal.setProcessEnvironment(environment);
    terminal.setStandardOutputFile(QProcess::nullDevice());
    terminal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    terminal.start(RCTERM_SERIAL_PROGRAM, QStringList{});
    if (!terminal.waitForStarted(5000) ||
        !QTest::qWaitFor([&] { return sim.pollCount() > 5; }, 15000)) {
        throw std::runtime_error("the terminal does not poll");
    }
    // The window is mapped and drawn once; from here on only the polls cost.
    QTest::qWait(kSettleMs);

    const qint64 pid = terminal.processId();
    const double programStart = rcterm::bench::RunSeconds(pid);
    const double windowStart = rcterm::bench::ThreadRunSeconds(pid, pid);
    const double serverStart = rcterm::bench::RunSeconds(x.ServerPid());
    const std::size_t pollsStart = sim.pollCount();
    const auto start = std::chrono::steady_clock::now();
    QTest::qWait(kMeasureSeconds * 1000);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Figures figures;
    figures.programPercent = 100.0 * (rcterm::bench::RunSeconds(pid) - programStart) / wall;
    figures.windowThreadPercent =
        100.0 * (rcterm::bench::ThreadRunSeconds(pid, pid) - windowStart) / wall;
    figures.serverPercent = 100.0 * (rcterm::bench::RunSeconds(x.ServerPid()) - serverStart) / wall;
    figures.pollsPerSecond = static_cast<double>(sim.pollCount() - pollsStart) / wall;
    const bool stillRunning = terminal.state() == QProcess::Running;
    terminal.terminate();
    terminal.waitForFinished(5000);
    if (!stillRunning) {
        throw std::runtime_error("the terminal ended during the measurement");
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) try {
    QCoreApplication app(argc, argv);
    const rcterm::bench::PrivateXServer x;
    std::printf("rcterm-serial polling under Xvfb (display %s, %s), %d s each:\n",
                qPrintable(x.Display()), x.WindowManager() ? "openbox" : "no window manager",
                kMeasureSeconds);
    for (const bool changing : {false, true}) {
        for (const int preset : {3, 5}) {
            const Figures f = Measure(x, preset, changing);
            const double target = changing ? kChangingTargetPercent : kStaticTargetPercent;
            std::printf(
                "  preset %d, %-16s %.2f polls/s, CPU %.2f %% of one core (window thread %.2f %%, "
                "X server %.2f %%), ratio %.2f to the target <= %.1f %%\n",
                preset, changing ? "changing screen:" : "static screen:", f.pollsPerSecond,
                f.programPercent, f.windowThreadPercent, f.serverPercent, f.programPercent / target,
                target);
        }
    }
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "bench_poll_cpu: %s\n", error.what());
    return 1;
}
