#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rcterm::sim {

// How the listener talks to its client: Telnet with the Com Port Control Option, or raw bytes.
enum class ListenMode { Rfc2217, Raw };

// Where and how the simulator serves its line.
struct ListenOptions {
    std::string host = "127.0.0.1";  // a name or a numeric address, IPv6 without brackets
    std::uint16_t port = 0;          // 0: a free port
    ListenMode mode = ListenMode::Rfc2217;
};

// Serves the simulator's pseudo-terminal to one TCP client at a time, like a serial-over-network
// server: it opens the slave itself and relays between it and the client from a thread of its
// own. A client that comes while another is connected is refused (its connection is closed).
class NetworkListener {
  public:
    // Receives one line of text per control change a client asks for, e.g. "DTR ON".
    using ControlNote = std::function<void(const std::string&)>;

    NetworkListener(ListenOptions options, std::string devicePath, ControlNote note = {});
    ~NetworkListener();  // stops
    NetworkListener(const NetworkListener&) = delete;
    NetworkListener& operator=(const NetworkListener&) = delete;

    // Opens the device, listens and starts the thread; does nothing while running. Throws
    // std::runtime_error with a clear message.
    void start();
    // Closes the connection and the device; returns promptly, whatever the client does.
    void stop();

    // The address a terminal uses, e.g. rfc2217://127.0.0.1:40123 or tcp://127.0.0.1:40123.
    std::string address() const;
    std::uint16_t port() const;

    // Every SET-CONTROL value received from every client so far, queries included, in order.
    std::vector<std::uint8_t> controlCommands() const;
    // The last failure of the device or of the wait; empty when none happened.
    std::string lastError() const;

    // The text of a SET-CONTROL value that changes something ("DTR ON"); empty for a query.
    static std::string controlText(std::uint8_t value);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rcterm::sim
