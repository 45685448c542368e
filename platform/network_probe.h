#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "link/network_address.h"

namespace rcterm {

// Whether serial-over-network servers answer: a TCP connect on a thread of its own, so the
// caller never waits on the network; for rfc2217:// also whether the server takes the Com Port
// option, which the terminal needs for the line settings and DTR. Results are kept per address
// until Forget; a probe outlives its NetworkProbe safely, its result then goes unseen.
class NetworkProbe {
  public:
    enum class State { Checking, Answers, DoesNotAnswer, NotChecked };

    struct Result {
        State state = State::Checking;
        // The system's reason when it does not answer or was not checked; for a server that
        // answers without taking the Com Port option, what that means.
        std::string reason;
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

// The result as the COM port dialog shows it: "checking…", "answers", "answers, but refuses the
// serial port option: raw bytes, no DTR", "does not answer: <why>".
std::string ProbeText(const NetworkProbe::Result& result);

}  // namespace rcterm
