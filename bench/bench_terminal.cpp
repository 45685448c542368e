/*
 * Builds the benchmarked window in a fixed order: the Qt application, then the simulator, then the
 * main form, which connects and is awaited until it polls. The simulator is reached one of three
 * ways: as a D2XX device with a folder and serial number for USB, as COM 5 for local serial, or
 * for remote as a ser2net server whose address is written into the port file for COM 5.
 */
#include "bench_terminal.h"

#include <QTest>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/connection_control.h"
#include "platform/com_port_path.h"
#include "platform/system_d2xx.h"
#include "program/program_description.h"

namespace rcterm::bench {

namespace {

constexpr int kComNumber = 5;
constexpr const char* kSerialNumber = "AMP00001";

}  // namespace

BenchTerminal::BenchTerminal(int& argc, char** argv, int baud, bool usb, bool remote) {
    // This runs before QApplication is built because the platform is chosen then; a platform
    // already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    app_ = std::make_unique<QApplication>(argc, argv);

    sim::SimOptions options;
    options.baud = baud;
    if (usb) {
        options.ftdiSimFolder = ftdiFolder_.path().toStdString();
        options.ftdiSerial = kSerialNumber;
        usbDevices_ = MakeSimulatedD2xx(options.ftdiSimFolder);
    } else if (!remote) {
        options.comNumber = kComNumber;
    }
    sim_ = std::make_unique<sim::AmpSimulator>(options);
    sim_->start();
    // The simulator was given no COM number here, so the port file named after kComNumber is what
    // leads the form to the server.
    if (remote) {
        server_ = std::make_unique<sim::Ser2netServer>(sim_->devicePath());
        std::filesystem::create_directories(PortsFolder());
        std::ofstream(PortsFolder() + "/com" + std::to_string(kComNumber))
            << server_->Address() << '\n';
    }

    windowThread_ = std::make_unique<QtWindowThread>();
    form_ = std::make_unique<TForm1>(usb ? UsbProgram() : SerialProgram(), prompts_, *windowThread_,
                                     usbDevices_.get());
    form_->show();
    form_->activateWindow();
    // This is set after the form exists and before the connect request, so the request uses this
    // port.
    form_->Settings().comNumber = kComNumber;
    form_->RequestConnectNow();
    // Online shows at once; rcterm-usb's poller follows its going-online waits.
    if (!QTest::qWaitFor([this] { return form_->Connection().PollerRunning(); }, 10000)) {
        throw std::runtime_error("the terminal did not go online");
    }
}

BenchTerminal::~BenchTerminal() {
    form_->close();
}

}  // namespace rcterm::bench
