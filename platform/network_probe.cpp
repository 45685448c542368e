#include "platform/network_probe.h"

#include <unistd.h>

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/tcp_connect.h"

namespace rcterm {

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
        ::close(fd);
        result.state = State::Answers;
        result.reason.clear();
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
            return "answers";
        case NetworkProbe::State::DoesNotAnswer:
            return "does not answer: " + result.reason;
        case NetworkProbe::State::NotChecked:
            break;
    }
    return "not checked: " + result.reason;
}

}  // namespace rcterm
