#include "threads/poller_thread.h"

#include <utility>

namespace rcterm {

PollerHandle TExecThread::Start(PollerCallbacks callbacks, std::chrono::milliseconds interval,
                                WindowThreadDispatcher& dispatcher, StartMode mode) {
    auto* poller = new TExecThread(std::move(callbacks), interval, dispatcher);
    // Taken before the start: from then on the poller may delete itself at any moment.
    PollerHandle handle(poller->Control());
    // Suspending after the start would race the first cycle.
    if (mode == StartMode::Suspended) {
        handle.Suspend();
    }
    poller->Launch();
    return handle;
}

TExecThread::TExecThread(PollerCallbacks callbacks, std::chrono::milliseconds interval,
                         WindowThreadDispatcher& dispatcher)
    : WorkerThread(dispatcher), callbacks_(std::move(callbacks)), interval_(interval) {}

TExecThread::~TExecThread() = default;

void TExecThread::SetErrorText(std::string text) {
    errorText_ = std::move(text);
}

void TExecThread::Execute() {
    for (;;) {
        // Suspension takes effect only here, between cycles, never inside an exchange.
        WaitWhileSuspended();
        if (Terminated()) {
            return;
        }
        if (callbacks_.poll) {
            callbacks_.poll(*this);
        }
        Synchronize(callbacks_.updateDisplay);
        Synchronize(callbacks_.checkLink);
        if (!Pause(interval_)) {
            return;
        }
    }
}

}  // namespace rcterm
