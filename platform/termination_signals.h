#pragma once

namespace rcterm {

class WakePipe;

// SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C) turned into a wake-up, so that the
// window thread's event loop can end the program in order. The handler only writes
// one byte; a signal the program was started with ignored (nohup) stays ignored. The previous
// handlers come back when the object goes. One object at a time.
class TerminationSignals {
  public:
    TerminationSignals();  // throws std::runtime_error when no pipe can be made
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Set once a signal has come.
    WakePipe& Wake() const;
};

}  // namespace rcterm
