#include "link/stop_poller.h"

#include <memory>

namespace rcterm {

void StopPoller(TExecThread*& poller, WindowThreadDispatcher& dispatcher) {
    if (poller == nullptr) {
        return;
    }
    // Taken first: once termination is requested the poller may delete itself at any moment.
    const std::shared_ptr<ThreadCompletion> completion = poller->Completion();
    if (poller->Suspended()) {
        poller->Resume();
    }
    poller->Terminate();
    poller = nullptr;
    dispatcher.WaitFor(*completion);
}

}  // namespace rcterm
