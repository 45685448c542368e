#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "app/mainform.h"
#include "dialogs/qt_prompts.h"
#include "own_user_folders.h"
#include "sim/amp_simulator.h"
#include "sim/ser2net_server.h"
#include "threads/qt_window_thread.h"
#include "usb/d2xx.h"

namespace rcterm::bench {

// The real main window of one program connected to the simulator, headless, with a settings
// folder of its own: what the window benchmarks measure. rcterm-serial reaches the simulator as
// a COM port, rcterm-usb as an FTDI device through the simulated D2XX backend; rcterm-serial
// at a remote station reaches it through a real ser2net on loopback, its COM port a file
// holding the server's address.
class BenchTerminal {
  public:
    // baud paces the simulator like a real line; 0 leaves it unpaced. Throws std::runtime_error
    // when the window does not go online and poll.
    BenchTerminal(int& argc, char** argv, int baud, bool usb, bool remote = false);
    ~BenchTerminal();

    sim::AmpSimulator& Sim() { return *sim_; }
    TForm1& Form() { return *form_; }

  private:
    OwnUserFolders folders_;
    QTemporaryDir ftdiFolder_;
    std::unique_ptr<D2xx> usbDevices_;
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<sim::AmpSimulator> sim_;
    std::unique_ptr<sim::Ser2netServer> server_;
    std::unique_ptr<QtWindowThread> windowThread_;
    QtPrompts prompts_;
    std::unique_ptr<TForm1> form_;
};

}  // namespace rcterm::bench
