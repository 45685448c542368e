#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rcterm::telnet {

// What a Telnet stream holds besides data: an option verb (WILL, WONT, DO, DONT) or a
// subnegotiation of one option with its parameter bytes, IAC doubling undone.
struct Command {
    std::uint8_t verb = 0;  // kWill, kWont, kDo, kDont or kSb
    std::uint8_t option = 0;
    std::vector<std::uint8_t> parameters;  // kSb only
    // The size the data vector had when the command ended: the data before it in the stream.
    std::size_t dataOffset = 0;
};

// Splits the bytes of a Telnet connection into data and commands. Keeps its state between
// pieces, so a sequence split anywhere across reads comes out whole. A subnegotiation longer
// than kMaxSubnegotiation is dropped to its end, so no peer can make it grow.
class TelnetReader {
  public:
    static constexpr std::size_t kMaxSubnegotiation = 64;

    // Appends the data bytes of the piece to data and its commands to commands.
    void Feed(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& data,
              std::vector<Command>& commands);

  private:
    enum class State { Data, Iac, Verb, Subnegotiation, SubnegotiationIac, Discard, DiscardIac };

    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    Command pending_;
};

// Data bytes as they go on a Telnet connection: each 0xFF doubled.
void AppendEscaped(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out);

// IAC verb option.
std::vector<std::uint8_t> OptionCommand(std::uint8_t verb, std::uint8_t option);

// IAC SB option parameters IAC SE, the parameters escaped.
std::vector<std::uint8_t> Subnegotiation(std::uint8_t option,
                                         const std::vector<std::uint8_t>& parameters);

}  // namespace rcterm::telnet
