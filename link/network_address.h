#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rcterm {

// Where a serial-over-network server listens: rfc2217://HOST:PORT for a server with the Com Port
// Control Option (ser2net's telnet(rfc2217) accepter), tcp://HOST:PORT for one that passes raw
// bytes. HOST may be a name, an IPv4 address or an IPv6 address in brackets.
struct NetworkAddress {
    enum class Kind { Rfc2217, RawTcp };

    Kind kind = Kind::Rfc2217;
    std::string host;
    std::string port;  // digits, 1 to 65535

    // As the user writes it: rfc2217://host:port.
    std::string Text() const;
};

// True when text starts as a network address does, well-formed or not.
bool HasNetworkScheme(std::string_view text);

// The address text names, or nothing; then error, when given, says what is wrong with it.
std::optional<NetworkAddress> ParseNetworkAddress(std::string_view text,
                                                  std::string* error = nullptr);

}  // namespace rcterm
