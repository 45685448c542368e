#include "threads/poller_thread.h"

#include <utility>

namespace rcterm {

TExecThread::TExecThread(std::chrono::milliseconds interval, ThreadCallback secondCallback,
                         ThreadCallback firstCallback, ThreadCallback work,
                         WindowThreadDispatcher& dispatcher, StartMode mode)
    : WorkerThread(dispatcher),
      work_(std::move(work)),
      firstCallback_(std::move(firstCallback)),
      secondCallback_(std::move(secondCallback)),
      interval_(interval) {
    // Before the start: suspending afterwards would race the first cycle.
    if (mode == StartMode::Suspended) {
        Suspend();
    }
    Start();
}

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
