#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/tty_line.h"
#include "sim/com_port_device.h"
#include "sim/telnet_com_port_server.h"

namespace rcterm::sim {

// One client connection relayed to the simulator's pseudo-terminal: the bytes waiting in each
// direction, bounded, and in Telnet mode the Com Port server that stands between them.
class RelaySession final : private ComPortDevice {
  public:
    // No buffer grows past this: a direction that is full stops reading its source.
    static constexpr std::size_t kBufferLimit = 64 * 1024;

    // Takes over client; serves the open tty device. onControl hears every SET-CONTROL value.
    RelaySession(int client, int device, bool telnet, std::function<void(std::uint8_t)> onControl);
    ~RelaySession() override;  // closes the client
    RelaySession(const RelaySession&) = delete;
    RelaySession& operator=(const RelaySession&) = delete;

    int client() const { return client_; }
    bool wantClientRead() const;
    bool wantClientWrite() const;
    bool wantDeviceRead() const;
    bool wantDeviceWrite() const;

    // Each moves what it can now. False when the session is over: the client left or failed;
    // then end() says why, empty for a client that closed cleanly.
    bool readClient();
    bool writeClient();
    // Failures of the device are the simulator's own and end the session too.
    bool readDevice();
    bool writeDevice();
    // Gives the amplifier what the client sent before it left, as far as the device takes it.
    void finish();

    const std::string& end() const { return end_; }
    bool deviceFailed() const { return deviceFailed_; }

  private:
    void write(const std::uint8_t* bytes, std::size_t count) override;
    std::uint32_t setBaudRate(std::uint32_t rate) override;
    std::uint8_t setDataSize(std::uint8_t size) override;
    std::uint8_t setParity(std::uint8_t parity) override;
    std::uint8_t setStopSize(std::uint8_t stopSize) override;
    void purge(bool fromDevice, bool toDevice) override;
    void control(std::uint8_t value) override;

    // Bytes for the client, in stream order: device data (encoded) apart from the server's
    // answers, so that a purge can drop the data and keep the answers.
    struct Outgoing {
        bool fromDevice = false;
        std::vector<std::uint8_t> bytes;
        std::size_t sent = 0;
    };

    void queueForClient(bool fromDevice, std::vector<std::uint8_t> bytes);
    bool apply(const TtyLine& line);
    bool fail(std::string reason, bool device);

    int client_;
    int device_;
    std::function<void(std::uint8_t)> onControl_;
    std::unique_ptr<TelnetComPortServer> server_;  // null in raw mode
    TtyLine line_;
    std::deque<Outgoing> toClient_;
    std::size_t toClientBytes_ = 0;       // not yet sent, over all of toClient_
    std::vector<std::uint8_t> toDevice_;  // from the client, not yet written to the device
    std::string end_;
    bool deviceFailed_ = false;
};

}  // namespace rcterm::sim
