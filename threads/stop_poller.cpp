#include "threads/stop_poller.h"

#include <memory>

namespace rcterm {

void StopPoller(TExecThread*& poller, WindowThreadDispatcher& dispatcher) {
    if (poller == nullptr) {
        return;
    }
    // Taken first: once termination is requested the poller may delete itself at any moment.
    const std::shared_ptr<ThreadCompletion> completion = poller->Completion();
    // A termination request alone also ends a suspended poller's wait. Resuming it first would
    // let it slip into one more cycle before it sees the request.
    poller->Terminate();
    poller = nullptr;
    dispatcher.WaitFor(*completion);
}

}  // namespace rcterm
