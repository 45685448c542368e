#include "link/network_address.h"

#include <algorithm>

namespace rcterm {

namespace {

constexpr std::string_view kRfc2217Scheme = "rfc2217://";
constexpr std::string_view kTcpScheme = "tcp://";

// Five digits at most keeps stoi within int; "0" and "65536" pass the digit check but fail the
// range test.
bool ValidPort(std::string_view port) {
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int value = std::stoi(std::string(port));
    return value >= 1 && value <= 65535;
}

bool ValidHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

}  // namespace

std::string NetworkAddress::Text() const {
    const bool ipv6 = host.find(':') != std::string::npos;
    return std::string(kind == Kind::Rfc2217 ? kRfc2217Scheme : kTcpScheme) +
           (ipv6 ? "[" + host + "]" : host) + ":" + port;
}

bool HasNetworkScheme(std::string_view text) {
    return text.starts_with(kRfc2217Scheme) || text.starts_with(kTcpScheme);
}

std::optional<NetworkAddress> ParseNetworkAddress(std::string_view text, std::string* error) {
    const auto fail = [error, text](const std::string& why) -> std::optional<NetworkAddress> {
        if (error != nullptr) {
            *error = "'" + std::string(text) + "' is not a network address: " + why;
        }
        return std::nullopt;
    };
    NetworkAddress address;
    std::string_view rest;
    if (text.starts_with(kRfc2217Scheme)) {
        rest = text.substr(kRfc2217Scheme.size());
    } else if (text.starts_with(kTcpScheme)) {
        address.kind = NetworkAddress::Kind::RawTcp;
        rest = text.substr(kTcpScheme.size());
    } else {
        return fail("it must start with rfc2217:// or tcp://");
    }
    std::string_view host;
    std::string_view afterHost;
    if (rest.starts_with('[')) {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            return fail("the IPv6 address has no closing ]");
        }
        host = rest.substr(1, close - 1);
        afterHost = rest.substr(close + 1);
        const bool hexOrColon = std::all_of(host.begin(), host.end(), [](char c) {
            return c == ':' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                   (c >= 'A' && c <= 'F');
        });
        if (host.empty() || !hexOrColon) {
            return fail("the part in brackets is not an IPv6 address");
        }
    } else {
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos) {
            return fail("the port is missing (HOST:PORT)");
        }
        host = rest.substr(0, colon);
        afterHost = rest.substr(colon);
        if (host.empty() || !std::all_of(host.begin(), host.end(), ValidHostCharacter)) {
            return fail("the host is missing or holds characters a host name cannot have");
        }
    }
    // In the bracket case afterHost is whatever follows ']', so "[::1]4001" and "[::1]" both fail
    // here.
    if (!afterHost.starts_with(':') || !ValidPort(afterHost.substr(1))) {
        return fail("the port must be a number from 1 to 65535");
    }
    address.host = std::string(host);
    address.port = std::string(afterHost.substr(1));
    return address;
}

}  // namespace rcterm
