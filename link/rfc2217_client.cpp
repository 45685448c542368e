/*
 * Implements the client's Telnet negotiation and Com Port bookkeeping. Greeting marks the options
 * it requests as WantYes and returns the requests. Feed runs server bytes through the
 * TelnetReader, hands option verbs to Negotiate and Com Port subnegotiations to ComPortAnswer.
 * ComPortAnswer counts each answer code and records how far the data stream had got when it came.
 * The static builders produce the command frames the link sends.
 */
#include "link/rfc2217_client.h"

#include "link/telnet_codes.h"

namespace rcterm {

namespace {

using namespace telnet;

bool WeMay(std::uint8_t option) {
    return option == kOptionBinary || option == kOptionSuppressGoAhead || option == kOptionComPort;
}

bool ServerMay(std::uint8_t option) {
    return option == kOptionBinary || option == kOptionSuppressGoAhead;
}

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<std::uint8_t> Rfc2217Client::Greeting() {
    std::vector<std::uint8_t> out;
    // Marking these sides WantYes first lets Negotiate take the server's DO or WILL as the reply
    // to these requests, not as new requests that need an answer.
    for (const std::uint8_t option : {kOptionBinary, kOptionSuppressGoAhead, kOptionComPort}) {
        us_[option] = Side::WantYes;
        Append(out, OptionCommand(kWill, option));
    }
    for (const std::uint8_t option : {kOptionBinary, kOptionSuppressGoAhead}) {
        him_[option] = Side::WantYes;
        Append(out, OptionCommand(kDo, option));
    }
    return out;
}

void Rfc2217Client::Feed(const std::uint8_t* bytes, std::size_t count,
                         std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& answers) {
    commands_.clear();
    // data may already hold bytes from earlier calls, and dataOffset counts them too; subtracting
    // start leaves only this piece's bytes before the command. With dataProduced_ 100, start 10
    // and dataOffset 15, the answer came after 105 data bytes.
    const std::size_t start = data.size();
    reader_.Feed(bytes, count, data, commands_);
    for (const telnet::Command& command : commands_) {
        if (command.verb == kSb) {
            if (command.option == kOptionComPort) {
                ComPortAnswer(command.parameters, dataProduced_ + (command.dataOffset - start));
            }
        } else {
            Negotiate(command, answers);
        }
    }
    dataProduced_ += data.size() - start;
}

// Each side of an option changes only on a request that changes it, and an answer is sent only
// for a change: two peers can never keep answering each other (RFC 1143).
void Rfc2217Client::Negotiate(const telnet::Command& command, std::vector<std::uint8_t>& answers) {
    const std::uint8_t option = command.option;
    const bool request = command.verb == kDo || command.verb == kWill;
    const bool ours = command.verb == kDo || command.verb == kDont;
    Side& side = ours ? us_[option] : him_[option];
    const bool acceptable = ours ? WeMay(option) : ServerMay(option);
    const std::uint8_t yes = ours ? kWill : kDo;
    const std::uint8_t no = ours ? kWont : kDont;
    if (request) {
        // Only a request met in state No is new and gets a reply. In WantYes it answers our own
        // request, and in Yes it repeats the current state, so both simply settle on Yes.
        if (side == Side::No) {
            if (acceptable) {
                side = Side::Yes;
                Append(answers, OptionCommand(yes, option));
            } else {
                Append(answers, OptionCommand(no, option));
            }
        } else {
            side = Side::Yes;
        }
    } else {
        // A refusal is acknowledged only when it turns off an agreed option; one that refuses our
        // pending request ends it in No without an answer.
        if (side == Side::Yes) {
            Append(answers, OptionCommand(no, option));
        }
        side = Side::No;
    }
    // Every DO or DONT for the Com Port option sets the result, including a later turn-off.
    if (ours && option == kOptionComPort) {
        comPort_ = us_[option] == Side::Yes ? ComPort::Accepted : ComPort::Refused;
    }
}

void Rfc2217Client::ComPortAnswer(const std::vector<std::uint8_t>& parameters,
                                  std::uint64_t dataBefore) {
    // Server answers carry the client's code plus kServerOffset, so 112 answers a purge (code 12).
    // Codes of 16 or more fall outside the arrays and are ignored.
    if (parameters.empty() || parameters[0] < comport::kServerOffset) {
        return;  // a request of the server's (its signature query): nothing the link needs
    }
    const unsigned code = parameters[0] - comport::kServerOffset;
    if (code < answers_.size()) {
        ++answers_[code];
        dataBeforeAnswer_[code] = dataBefore;
    }
}

std::uint64_t Rfc2217Client::DataBeforeAnswer(std::uint8_t code) const {
    return code < dataBeforeAnswer_.size() ? dataBeforeAnswer_[code] : 0;
}

unsigned Rfc2217Client::AnswerCount(std::uint8_t code) const {
    return code < answers_.size() ? answers_[code] : 0;
}

std::vector<std::uint8_t> Rfc2217Client::SetBaudRate(std::uint32_t baudRate) {
    // The rate goes out as four big-endian bytes after the code: 115200 becomes 00 01 C2 00.
    return Subnegotiation(
        kOptionComPort,
        {comport::kSetBaudRate, static_cast<std::uint8_t>(baudRate >> 24),
         static_cast<std::uint8_t>(baudRate >> 16), static_cast<std::uint8_t>(baudRate >> 8),
         static_cast<std::uint8_t>(baudRate)});
}

std::vector<std::uint8_t> Rfc2217Client::ComPortCommand(std::uint8_t code, std::uint8_t value) {
    return Subnegotiation(kOptionComPort, {code, value});
}

}  // namespace rcterm
