#include "threads/poller_thread.h"

#include <utility>

namespace rcterm {

PollerHandle TExecThread::Start(std::chrono::milliseconds interval, ThreadCallback secondCallback,
                                ThreadCallback firstCallback, ThreadCallback work,
                                WindowThreadDispatcher& dispatcher, StartMode mode) {
    auto* poller = new TExecThread(interval, std::move(secondCallback), std::move(firstCallback),
                                   std::move(work), dispatcher);
    // Taken before the start: from then on the poller may delete itself at any moment.
    PollerHandle handle(poller->Control());
    // Suspending after the start would race the first cycle.
    if (mode == StartMode::Suspended) {
        handle.Suspend();
    }
    poller->Launch();
    return handle;
}

TExecThread::TExecThread(std::chrono::milliseconds interval, ThreadCallback secondCallback,
                         ThreadCallback firstCallback, ThreadCallback work,
                         WindowThreadDispatcher& dispatcher)
    : WorkerThread(dispatcher),
      work_(std::move(work)),
      firstCallback_(std::move(firstCallback)),
      secondCallback_(std::move(secondCallback)),
      interval_(interval) {}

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
        if (work_) {
            work_(*this);
        }
        Synchronize(firstCallback_);
        Synchronize(secondCallback_);
        if (!Pause(interval_)) {
            return;
        }
    }
}

}  // namespace rcterm
