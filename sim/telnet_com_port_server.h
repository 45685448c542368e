#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/telnet_reader.h"
#include "sim/com_port_device.h"

namespace rcterm::sim {

// The server side of a Telnet connection with the Com Port Control Option, without the socket:
// it agrees to binary transfer, suppressed go-ahead and the Com Port option, refuses every other
// option, answers each Com Port command with what it applied, and unescapes the client's data
// for the device. It never starts a negotiation, so it never has to tell answers from requests.
class TelnetComPortServer {
  public:
    explicit TelnetComPortServer(ComPortDevice& device);

    // Takes a piece of what the client sent, split anywhere. Its data goes to the device in
    // stream order with the commands around it; the answers are appended to answers.
    void fromClient(const std::uint8_t* bytes, std::size_t count,
                    std::vector<std::uint8_t>& answers);
    // Data from the device as it goes to the client.
    static void toClient(const std::uint8_t* bytes, std::size_t count,
                         std::vector<std::uint8_t>& out);

  private:
    void option(std::uint8_t verb, std::uint8_t code, std::vector<std::uint8_t>& answers);
    void comPort(const std::vector<std::uint8_t>& parameters, std::vector<std::uint8_t>& answers);
    std::uint8_t control(std::uint8_t value);

    ComPortDevice& device_;
    telnet::TelnetReader reader_;
    std::array<bool, 256> clientEnabled_{};  // options the client does (WILL answered by DO)
    std::array<bool, 256> serverEnabled_{};  // options we do (DO answered by WILL)
    bool dtr_ = false;
    bool rts_ = false;
    bool break_ = false;
};

}  // namespace rcterm::sim
