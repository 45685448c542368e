#pragma once

#include <memory>
#include <string>

#include "link/network_address.h"
#include "link/transport.h"

namespace rcterm {

// The amplifier's serial port on a serial-over-network server. Over rfc2217:// the line is set,
// purged and its DTR pulsed through the Com Port Control Option; over tcp://, or when the server
// refuses the option, bytes pass raw, a purge drops what has arrived and DTR cannot be moved.
// Reads and writes keep the time-outs of a serial port and are cut short the same way.
class NetworkPort final : public Transport {
  public:
    // Connects, negotiates and sets the line to baudRate 8N1 without flow control, DTR and RTS
    // low. Null when the server cannot be reached or does not answer; then reason receives the
    // system's reason or what the server failed to do.
    static std::unique_ptr<NetworkPort> Open(const NetworkAddress& address, int baudRate,
                                             std::string& reason);

    ~NetworkPort() override;
    NetworkPort(const NetworkPort&) = delete;
    NetworkPort& operator=(const NetworkPort&) = delete;

    // Whether DTR, RTS, the line settings and the purge reach the server's serial port.
    bool ControlsLines() const;
    // The address, and for a server that refused the option, what that means.
    std::string Description() const;

    bool IsOpen() const override;
    Transfer LinkRead(std::uint8_t* buffer, std::size_t count, int location) override;
    Transfer LinkWrite(const std::uint8_t* buffer, std::size_t count, int location) override;
    void PurgeLink(int location) override;
    // Without ControlsLines() nothing can move the line: callers say so instead.
    void PulseDtr() override;
    std::string PowerLineUnavailable() const override;
    void CancelTransfers() override;
    void AllowTransfers() override;
    void Close() override;

  private:
    struct Connection;

    explicit NetworkPort(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
};

}  // namespace rcterm
