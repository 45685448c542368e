#include "threads/stop_poller.h"

#include <utility>

namespace rcterm {

void StopPoller(PollerHandle& poller, WindowThreadDispatcher& dispatcher) {
    if (!poller) {
        return;
    }
    PollerHandle stopping = std::exchange(poller, PollerHandle());
    // A termination request alone also ends a suspended poller's wait. Resuming it first would
    // let it slip into one more cycle before it sees the request.
    stopping.Terminate();
    stopping.Wait(dispatcher);
}

}  // namespace rcterm
