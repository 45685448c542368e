#pragma once

namespace rcterm {

// SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C) turned into a readable descriptor, so
// that the window thread's event loop can end the program in order. The handler only writes
// one byte; a signal the program was started with ignored (nohup) stays ignored. The previous
// handlers come back when the object goes. One object at a time.
class TerminationSignals {
  public:
    TerminationSignals();  // throws std::runtime_error when no pipe can be made
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Readable once a signal has come.
    int ReadFd() const;
    void Drain();
};

}  // namespace rcterm
