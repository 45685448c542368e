/*
 * Splits a Telnet stream into data and commands with a byte-at-a-time state machine. The state
 * lives in the reader, so an IAC sequence cut between two Feed calls resumes where it stopped.
 * Data bytes and undoubled 0xFF go to data. Option verbs and finished subnegotiations go to
 * commands, stamped with how much data preceded them. The helpers below build the outgoing side:
 * escaped data, option commands and subnegotiation frames.
 */
#include "link/telnet_reader.h"

#include "link/telnet_codes.h"

namespace rcterm::telnet {

void TelnetReader::Feed(const std::uint8_t* bytes, std::size_t count,
                        std::vector<std::uint8_t>& data, std::vector<Command>& commands) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t byte = bytes[i];
        switch (state_) {
            case State::Data:
                if (byte == kIac) {
                    state_ = State::Iac;
                } else {
                    data.push_back(byte);
                }
                break;
            case State::Iac:
                // IAC IAC is one escaped 0xFF data byte.
                if (byte == kIac) {
                    data.push_back(byte);
                    state_ = State::Data;
                } else if (byte == kWill || byte == kWont || byte == kDo || byte == kDont) {
                    verb_ = byte;
                    state_ = State::Verb;
                } else if (byte == kSb) {
                    // Setting verb_ to kSb routes the next byte, the option, into pending_ instead
                    // of into a finished command.
                    pending_ = Command{kSb, 0, {}};
                    state_ = State::Verb;
                    verb_ = kSb;
                } else {
                    state_ = State::Data;  // NOP, GA and the like carry nothing for a link
                }
                break;
            case State::Verb:
                if (verb_ == kSb) {
                    pending_.option = byte;
                    state_ = State::Subnegotiation;
                } else {
                    // dataOffset is the size of data at this point, which includes whatever the
                    // caller had in data before the call.
                    commands.push_back(Command{verb_, byte, {}, data.size()});
                    state_ = State::Data;
                }
                break;
            case State::Subnegotiation:
                if (byte == kIac) {
                    state_ = State::SubnegotiationIac;
                } else if (pending_.parameters.size() < kMaxSubnegotiation) {
                    pending_.parameters.push_back(byte);
                } else {
                    state_ = State::Discard;
                }
                break;
            case State::SubnegotiationIac:
                if (byte == kSe) {
                    pending_.dataOffset = data.size();
                    commands.push_back(std::move(pending_));
                    pending_ = Command{};
                    state_ = State::Data;
                } else if (byte == kIac && pending_.parameters.size() < kMaxSubnegotiation) {
                    pending_.parameters.push_back(byte);
                    state_ = State::Subnegotiation;
                } else if (byte == kIac) {
                    state_ = State::Discard;
                } else {
                    // IAC and anything but SE or IAC inside a subnegotiation is malformed: drop
                    // it and read on as if the subnegotiation had ended there.
                    pending_ = Command{};
                    state_ = State::Data;
                }
                break;
            case State::Discard:
                if (byte == kIac) {
                    state_ = State::DiscardIac;
                }
                break;
            case State::DiscardIac:
                if (byte == kSe) {
                    pending_ = Command{};
                    state_ = State::Data;
                } else if (byte != kIac) {
                    pending_ = Command{};
                    state_ = State::Data;
                } else {
                    state_ = State::Discard;
                }
                break;
        }
    }
}

void AppendEscaped(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out) {
    // Reserves for the unescaped count only; each 0xFF adds one byte beyond that.
    out.reserve(out.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == kIac) {
            out.push_back(kIac);
        }
    }
}

std::vector<std::uint8_t> OptionCommand(std::uint8_t verb, std::uint8_t option) {
    return {kIac, verb, option};
}

std::vector<std::uint8_t> Subnegotiation(std::uint8_t option,
                                         const std::vector<std::uint8_t>& parameters) {
    std::vector<std::uint8_t> out{kIac, kSb, option};
    AppendEscaped(parameters.data(), parameters.size(), out);
    out.push_back(kIac);
    out.push_back(kSe);
    return out;
}

}  // namespace rcterm::telnet
