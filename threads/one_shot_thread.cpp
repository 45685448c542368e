/*
 * Starts a self-deleting one-shot worker and lets its work report progress: SetStatus stores the
 * text, then blocks until the notifier has run on the window thread, so the notifier reads
 * Status() while the worker is parked.
 */
#include "threads/one_shot_thread.h"

#include <utility>

namespace rcterm {

WorkerHandle TFW_UpdateThread::Start(ThreadCallback notifier, ThreadCallback work,
                                     WindowThreadDispatcher& dispatcher) {
    auto* task = new TFW_UpdateThread(std::move(notifier), std::move(work), dispatcher);
    // Taken before the start: from then on the task may delete itself at any moment.
    WorkerHandle handle(task->Control());
    task->Launch();
    return handle;
}

TFW_UpdateThread::TFW_UpdateThread(ThreadCallback notifier, ThreadCallback work,
                                   WindowThreadDispatcher& dispatcher)
    : WorkerThread(dispatcher), work_(std::move(work)), notifier_(std::move(notifier)) {}

TFW_UpdateThread::~TFW_UpdateThread() = default;

void TFW_UpdateThread::SetStatus(std::string text) {
    status_ = std::move(text);
    Synchronize(notifier_);
}

void TFW_UpdateThread::Execute() {
    // With no work the body returns at once, and the thread still signals its completion.
    if (work_) {
        work_(*this);
    }
}

}  // namespace rcterm
