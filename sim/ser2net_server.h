#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace rcterm::sim {

// A real ser2net serving a serial device (the simulator's pseudo-terminal) on 127.0.0.1 at a
// free port, as an operator's remote site runs it: Telnet with the Com Port option, or raw TCP.
// For the tests and benchmarks of the remote station; its files live in a temporary folder.
class Ser2netServer {
  public:
    enum class Mode { Rfc2217, Raw };

    // True when ser2net is installed; tests without it skip.
    static bool Installed();

    // Starts ser2net and waits until it listens. Throws std::runtime_error.
    Ser2netServer(const std::string& device, Mode mode = Mode::Rfc2217);
    ~Ser2netServer();
    Ser2netServer(const Ser2netServer&) = delete;
    Ser2netServer& operator=(const Ser2netServer&) = delete;

    // rfc2217://127.0.0.1:PORT or tcp://127.0.0.1:PORT.
    std::string Address() const;
    int Port() const { return port_; }

    // Ends the server, its connections with it, and starts it again on the same port.
    void Stop();
    void Start();

  private:
    std::filesystem::path folder_;
    std::string device_;
    Mode mode_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// True while something listens on TCP port of 127.0.0.1 (read from the kernel's socket table,
// so that looking makes no connection).
bool ListeningOn(int port);

// A TCP port of 127.0.0.1 that nothing listens on now.
int FreeTcpPort();

}  // namespace rcterm::sim
