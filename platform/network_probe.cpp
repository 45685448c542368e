#include "platform/network_probe.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "link/rfc2217_client.h"
#include "platform/tcp_connect.h"

namespace rcterm {

namespace {

// Offers the Com Port option as the terminal does and waits for the server's word on it: empty
// when it takes the option, else what the terminal will have to do without.
std::string ComPortOptionNote(int fd, std::chrono::steady_clock::time_point deadline) {
    Rfc2217Client client;
    const std::vector<std::uint8_t> greeting = client.Greeting();
    if (::send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(greeting.size())) {
        return "not to the Telnet options: raw bytes, no DTR";
    }
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> answers;
    while (client.comPort() == Rfc2217Client::ComPort::Pending) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        std::uint8_t buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) {
            break;
        }
        data.clear();  // the amplifier's bytes mean nothing here
        client.Feed(buffer, static_cast<std::size_t>(n), data, answers);
    }
    switch (client.comPort()) {
        case Rfc2217Client::ComPort::Accepted:
            return {};
        case Rfc2217Client::ComPort::Refused:
            return "refuses the serial port option: raw bytes, no DTR";
        case Rfc2217Client::ComPort::Pending:
            break;
    }
    return "not to the Telnet options: raw bytes, no DTR";
}

}  // namespace

// Shared by the owner and the probe's thread, which may still run after the owner is gone.
struct NetworkProbe::Slot {
    std::mutex mutex;
    Result result;
};

void NetworkProbe::Probe(const std::shared_ptr<Slot>& slot, const NetworkAddress& server,
                         std::chrono::milliseconds timeout) {
    Result result;
    const int fd = ConnectTcp(server.host, server.port, timeout, result.reason);
    if (fd >= 0) {
        result.state = State::Answers;
        result.reason = server.kind == NetworkAddress::Kind::Rfc2217
                            ? ComPortOptionNote(fd, std::chrono::steady_clock::now() + timeout)
                            : std::string();
        ::close(fd);
    } else {
        result.state = State::DoesNotAnswer;
    }
    const std::lock_guard lock(slot->mutex);
    slot->result = std::move(result);
}

NetworkProbe::NetworkProbe(std::chrono::milliseconds timeout) : timeout_(timeout) {}

NetworkProbe::Result NetworkProbe::Check(const NetworkAddress& server) {
    const std::string key = server.Text();
    if (const auto known = slots_.find(key); known != slots_.end()) {
        const std::lock_guard lock(known->second->mutex);
        return known->second->result;
    }
    auto slot = std::make_shared<Slot>();
    slots_.emplace(key, slot);
    try {
        // Detached: a server that never answers must not hold up whoever closes the dialog.
        std::thread([slot, server, timeout = timeout_] { Probe(slot, server, timeout); }).detach();
    } catch (const std::system_error& error) {
        slot->result = {State::NotChecked, error.what()};  // no thread shares it
        return slot->result;
    }
    // Not read back: a fast answer would otherwise hide that the check was under way.
    return {};
}

void NetworkProbe::Forget() {
    slots_.clear();
}

std::string ProbeText(const NetworkProbe::Result& result) {
    switch (result.state) {
        case NetworkProbe::State::Checking:
            return "checking\u2026";
        case NetworkProbe::State::Answers:
            return result.reason.empty() ? "answers" : "answers, but " + result.reason;
        case NetworkProbe::State::DoesNotAnswer:
            return "does not answer: " + result.reason;
        case NetworkProbe::State::NotChecked:
            break;
    }
    return "not checked: " + result.reason;
}

}  // namespace rcterm
