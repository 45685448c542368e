#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "link/network_address.h"

namespace rcterm {

// Whether serial-over-network servers answer: a TCP connect, closed at once, on a thread of its
// own, so the caller never waits on the network. Results are kept per address until Forget;
// a probe outlives its NetworkProbe safely, its result then goes unseen.
class NetworkProbe {
  public:
    enum class State { Checking, Answers, DoesNotAnswer, NotChecked };

    struct Result {
        State state = State::Checking;
        std::string reason;  // the system's reason when it does not answer or was not checked
    };

    explicit NetworkProbe(std::chrono::milliseconds timeout = std::chrono::seconds(2));

    // The result for server so far; the first call for an address starts its probe.
    Result Check(const NetworkAddress& server);

    // Forgets every result, so the next Check asks again; probes under way end unseen.
    void Forget();

  private:
    struct Slot;

    // The probe's thread: one connect, its answer into slot.
    static void Probe(const std::shared_ptr<Slot>& slot, const NetworkAddress& server,
                      std::chrono::milliseconds timeout);

    std::chrono::milliseconds timeout_;
    std::map<std::string, std::shared_ptr<Slot>> slots_;  // by the address as written
};

// The result as the COM port dialog shows it: "checking…", "answers", "does not answer: <why>".
std::string ProbeText(const NetworkProbe::Result& result);

}  // namespace rcterm
