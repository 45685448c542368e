#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

#include "app/firmware_update.h"
#include "app/main_actions.h"
#include "bench_program.h"
#include "bench_terminal.h"
#include "firmware/package_builder.h"
#include "link/command_frame.h"

// A 64-block package flashed through the real window to the simulator paced at 115200 baud,
// compared with the time its frames and replies need on the wire.
namespace {

using Clock = std::chrono::steady_clock;

constexpr bool kUsb = rcterm::bench::kBenchUsb;
constexpr int kBaud = 115200;
constexpr std::size_t kBlocks = 64;
// The fixed wait before the transfer: rcterm-serial waits 3000 ms after its identity query,
// rcterm-usb's drain lasts one read time-out of the update, 3000 ms.
constexpr double kFixedWaitMs = 3000.0;
constexpr int kTimeoutMs = 120000;
constexpr std::uint8_t kRestartCode = 0x67;

// Bytes on the wire from the task's start to the restart command, replies included.
// rcterm-usb sends no identity query, and its key frames have five sync bytes.
std::size_t TransferBytes(std::size_t blocks) {
    const std::size_t keyFrame = kUsb ? 8 : 6;
    const std::size_t identity = kUsb ? 0 : 6 + 8;
    const std::size_t entry = keyFrame + 6;
    const std::size_t perBlock = (7 + 6) + (4 + rcterm::kFirmwareBlockSize + 1) + 9;
    const std::size_t verify = 6 + 9;
    const std::size_t restart = keyFrame;
    return identity + entry + blocks * perBlock + verify + restart;
}

// Answers the package dialog with path as soon as it is open.
void AnswerOpenDialog(const QString& path) {
    auto* answer = new QTimer(qApp);
    QObject::connect(answer, &QTimer::timeout, [answer, path] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it; it still runs
            answer->deleteLater();
        }
    });
    answer->start(5);
}

}  // namespace

int main(int argc, char** argv) try {
    rcterm::bench::BenchTerminal terminal(argc, argv, kBaud, rcterm::bench::kBenchUsb,
                                          rcterm::bench::kBenchRemote);
    rcterm::TForm1& form = terminal.Form();
    rcterm::sim::AmpSimulator& sim = terminal.Sim();
    form.Settings().baudIndex = 6;

    QTemporaryDir folder;
    const QString path = folder.path() + "/bench.pk4";
    std::vector<std::uint8_t> image(kBlocks * rcterm::kFirmwareBlockSize);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 31 + i / rcterm::kFirmwareBlockSize);
    }
    rcterm::WritePackageFile(path.toStdString(), rcterm::BuildPackage(image));

    std::optional<Clock::time_point> taskStart;
    form.FwUpdate().SetStatusObserver([&](const std::string&) {
        if (!taskStart) {
            taskStart = Clock::now();
        }
    });
    QAction* update = form.Actions().actLoadUpdate;
    if (!QTest::qWaitFor([update] { return update->isEnabled(); }, 5000)) {
        std::fprintf(stderr, "bench_flash: the firmware update was never offered\n");
        return 1;
    }
    sim.clearFrames();
    AnswerOpenDialog(path);
    update->trigger();
    if (!QTest::qWaitFor([&] { return !form.FwUpdate().Running(); }, kTimeoutMs) || !taskStart) {
        std::fprintf(stderr, "bench_flash: the update did not end\n");
        return 1;
    }
    std::optional<Clock::time_point> restart;
    for (const auto& frame : sim.frames()) {
        if (frame.payload.size() == 1 && frame.payload[0] == kRestartCode) {
            restart = frame.time;
        }
    }
    if (!restart || sim.firmwareImage() != image) {
        std::fprintf(stderr, "bench_flash: the package did not arrive whole\n");
        return 1;
    }
    const double totalMs = std::chrono::duration<double, std::milli>(*restart - *taskStart).count();
    const std::size_t bytes = TransferBytes(kBlocks);
    const double wireMs = static_cast<double>(bytes) * 10.0 * 1000.0 / kBaud;
    std::printf(
        "%s flash of %zu blocks at %d baud: total %.1f ms, wire %.1f ms (%zu bytes), "
        "ratio (total - 3000 ms) / wire %.4f (target <= 1.03)\n",
        rcterm::bench::ProgramName(), kBlocks, kBaud, totalMs, wireMs, bytes,
        (totalMs - kFixedWaitMs) / wireMs);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "bench_flash: %s\n", error.what());
    return 1;
}
