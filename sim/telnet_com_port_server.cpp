#include "sim/telnet_com_port_server.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "link/telnet_codes.h"

namespace rcterm::sim {

namespace {

namespace cp = telnet::comport;

constexpr std::string_view kSignature = "rcterm-ampsim";

// SET-CONTROL values that ask for a state rather than set one, and what they report.
constexpr std::uint8_t kFlowQuery = 0;
constexpr std::uint8_t kBreakQuery = 4;
constexpr std::uint8_t kBreakOn = 5;
constexpr std::uint8_t kBreakOff = 6;
constexpr std::uint8_t kDtrQuery = 7;
constexpr std::uint8_t kRtsQuery = 10;
constexpr std::uint8_t kInboundFlowQuery = 13;
// Flow control settings: outbound XON/XOFF, hardware, DCD, DSR; inbound XON/XOFF, hardware, DTR.
constexpr std::uint8_t kOutboundFlows[] = {2, 3, 17, 19};
constexpr std::uint8_t kInboundFlows[] = {15, 16, 18};

bool oneOf(std::uint8_t value, std::span<const std::uint8_t> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool acceptedFromClient(std::uint8_t option) {
    return option == telnet::kOptionBinary || option == telnet::kOptionSuppressGoAhead ||
           option == telnet::kOptionComPort;
}

bool acceptedForServer(std::uint8_t option) {
    return option == telnet::kOptionBinary || option == telnet::kOptionSuppressGoAhead;
}

void append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

TelnetComPortServer::TelnetComPortServer(ComPortDevice& device) : device_(device) {}

void TelnetComPortServer::fromClient(const std::uint8_t* bytes, std::size_t count,
                                     std::vector<std::uint8_t>& answers) {
    std::vector<std::uint8_t> data;
    std::vector<telnet::Command> commands;
    reader_.Feed(bytes, count, data, commands);
    std::size_t given = 0;
    for (const telnet::Command& command : commands) {
        // A purge or a new rate applies to the data before it, not to what follows.
        const std::size_t upTo = std::min(command.dataOffset, data.size());
        if (upTo > given) {
            device_.write(data.data() + given, upTo - given);
            given = upTo;
        }
        if (command.verb == telnet::kSb) {
            if (command.option == telnet::kOptionComPort &&
                clientEnabled_[telnet::kOptionComPort]) {
                comPort(command.parameters, answers);
            }
        } else {
            option(command.verb, command.option, answers);
        }
    }
    if (data.size() > given) {
        device_.write(data.data() + given, data.size() - given);
    }
}

void TelnetComPortServer::toClient(const std::uint8_t* bytes, std::size_t count,
                                   std::vector<std::uint8_t>& out) {
    telnet::AppendEscaped(bytes, count, out);
}

void TelnetComPortServer::option(std::uint8_t verb, std::uint8_t code,
                                 std::vector<std::uint8_t>& answers) {
    // Only a change of state is answered; a repeated request or an answer to our own answer
    // gets none, so that no two peers can loop.
    switch (verb) {
        case telnet::kWill:
            if (!clientEnabled_[code]) {
                clientEnabled_[code] = acceptedFromClient(code);
                append(answers, telnet::OptionCommand(
                                    clientEnabled_[code] ? telnet::kDo : telnet::kDont, code));
            }
            break;
        case telnet::kWont:
            if (clientEnabled_[code]) {
                clientEnabled_[code] = false;
                append(answers, telnet::OptionCommand(telnet::kDont, code));
            }
            break;
        case telnet::kDo:
            if (!serverEnabled_[code]) {
                serverEnabled_[code] = acceptedForServer(code);
                append(answers, telnet::OptionCommand(
                                    serverEnabled_[code] ? telnet::kWill : telnet::kWont, code));
            }
            break;
        case telnet::kDont:
            if (serverEnabled_[code]) {
                serverEnabled_[code] = false;
                append(answers, telnet::OptionCommand(telnet::kWont, code));
            }
            break;
        default:
            break;
    }
}

void TelnetComPortServer::comPort(const std::vector<std::uint8_t>& parameters,
                                  std::vector<std::uint8_t>& answers) {
    if (parameters.empty() || parameters[0] >= cp::kServerOffset) {
        return;  // empty, or a server's answer: nothing to apply or to answer
    }
    const std::uint8_t code = parameters[0];
    const std::uint8_t value = parameters.size() >= 2 ? parameters[1] : 0;
    std::vector<std::uint8_t> reply;
    reply.reserve(1 + std::max(kSignature.size(), parameters.size()));
    reply.push_back(static_cast<std::uint8_t>(code + cp::kServerOffset));
    switch (code) {
        case cp::kSignature:
            reply.insert(reply.end(), kSignature.begin(), kSignature.end());
            break;
        case cp::kSetBaudRate: {
            // A value of the wrong size is taken as the question for the current rate.
            std::uint32_t rate = 0;
            if (parameters.size() == 5) {
                for (std::size_t i = 1; i < 5; ++i) {
                    rate = (rate << 8) | parameters[i];
                }
            }
            rate = device_.setBaudRate(rate);
            for (int shift = 24; shift >= 0; shift -= 8) {
                reply.push_back(static_cast<std::uint8_t>(rate >> shift));
            }
            break;
        }
        case cp::kSetDataSize:
            reply.push_back(device_.setDataSize(value));
            break;
        case cp::kSetParity:
            reply.push_back(device_.setParity(value));
            break;
        case cp::kSetStopSize:
            reply.push_back(device_.setStopSize(value));
            break;
        case cp::kSetControl:
            device_.control(value);
            reply.push_back(control(value));
            break;
        case cp::kNotifyLineState:
        case cp::kNotifyModemState:
        case cp::kFlowControlSuspend:
        case cp::kFlowControlResume:
            // Notifications and flow requests ask for no answer; the server's codes for them
            // would mean something else to the client.
            return;
        case cp::kPurgeData:
            if (value >= cp::kPurgeReceive && value <= cp::kPurgeBoth) {
                device_.purge((value & cp::kPurgeReceive) != 0, (value & cp::kPurgeTransmit) != 0);
            }
            reply.push_back(value);
            break;
        default:
            // The masks, and commands of later extensions: acknowledged as they came.
            reply.insert(reply.end(), parameters.begin() + 1, parameters.end());
            break;
    }
    append(answers, telnet::Subnegotiation(telnet::kOptionComPort, reply));
}

std::uint8_t TelnetComPortServer::control(std::uint8_t value) {
    switch (value) {
        case kFlowQuery:
            return cp::kControlNoFlowControl;
        case kBreakQuery:
            return break_ ? kBreakOn : kBreakOff;
        case kBreakOn:
        case kBreakOff:
            break_ = value == kBreakOn;
            return value;
        case kDtrQuery:
            return dtr_ ? cp::kControlDtrOn : cp::kControlDtrOff;
        case cp::kControlDtrOn:
        case cp::kControlDtrOff:
            dtr_ = value == cp::kControlDtrOn;
            return value;
        case kRtsQuery:
            return rts_ ? cp::kControlRtsOn : cp::kControlRtsOff;
        case cp::kControlRtsOn:
        case cp::kControlRtsOff:
            rts_ = value == cp::kControlRtsOn;
            return value;
        default:
            break;
    }
    // A pseudo-terminal has no flow control to switch on: every flow setting leaves it off.
    if (value == cp::kControlNoFlowControl || oneOf(value, kOutboundFlows)) {
        return cp::kControlNoFlowControl;
    }
    if (value == kInboundFlowQuery || value == cp::kControlInboundNoFlowControl ||
        oneOf(value, kInboundFlows)) {
        return cp::kControlInboundNoFlowControl;
    }
    return value;  // unknown to us: acknowledged as it came
}

}  // namespace rcterm::sim
