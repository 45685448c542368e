#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/telnet_reader.h"

namespace rcterm {

// The client side of a Telnet connection with the Com Port Control Option (RFC 2217), without
// the socket: bytes from the server go in, data for the link and answers for the server come
// out. Binary mode is asked for both ways, so only 0xFF needs escaping in the data.
class Rfc2217Client {
  public:
    enum class ComPort { Pending, Accepted, Refused };

    // What the client sends first: binary both ways, suppress-go-ahead, the Com Port option.
    std::vector<std::uint8_t> Greeting();

    // Takes a piece of the server's stream: its data is appended to data, and the negotiation
    // answers it calls for to answers (to be sent to the server as they are).
    void Feed(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& data,
              std::vector<std::uint8_t>& answers);

    // Whether the server took the Com Port option.
    ComPort comPort() const { return comPort_; }

    // How many answers to the Com Port command code (as the client sends it) have come.
    unsigned AnswerCount(std::uint8_t code) const;
    // How many data bytes had come before the last answer to code: what came before a purge's
    // answer was sent before the purge.
    std::uint64_t DataBeforeAnswer(std::uint8_t code) const;
    // How many data bytes Feed has given out in all.
    std::uint64_t DataProduced() const { return dataProduced_; }

    // Com Port commands as they go on the wire.
    static std::vector<std::uint8_t> SetBaudRate(std::uint32_t baudRate);
    static std::vector<std::uint8_t> ComPortCommand(std::uint8_t code, std::uint8_t value);

  private:
    enum class Side { No, WantYes, Yes };

    void Negotiate(const telnet::Command& command, std::vector<std::uint8_t>& answers);
    void ComPortAnswer(const std::vector<std::uint8_t>& parameters, std::uint64_t dataBefore);

    telnet::TelnetReader reader_;
    std::vector<telnet::Command> commands_;
    std::array<Side, 256> us_{};   // options this side performs (WILL / WONT)
    std::array<Side, 256> him_{};  // options the server performs (DO / DONT)
    ComPort comPort_ = ComPort::Pending;
    std::array<unsigned, 16> answers_{};
    std::array<std::uint64_t, 16> dataBeforeAnswer_{};
    std::uint64_t dataProduced_ = 0;
};

}  // namespace rcterm
