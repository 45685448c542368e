#include "threads/worker_thread.h"

#include <exception>
#include <thread>
#include <utility>

namespace rcterm {

WorkerThread::WorkerThread(WindowThreadDispatcher& dispatcher)
    : queue_(dispatcher.Queue()), control_(std::make_shared<ThreadControl>()) {}

WorkerThread::~WorkerThread() = default;

void WorkerThread::Terminate() {
    control_->Terminate();
}

bool WorkerThread::Terminated() const {
    return control_->Terminated();
}

void WorkerThread::Synchronize(const std::function<void()>& call) {
    queue_->Synchronize(call);
}

void WorkerThread::Synchronize(const ThreadCallback& callback) {
    if (!callback) {
        return;
    }
    queue_->Synchronize([this, &callback] { callback(*this); });
}

void WorkerThread::Launch() {
    std::thread(&WorkerThread::Run, this, control_, queue_).detach();
}

void WorkerThread::WaitWhileSuspended() {
    control_->WaitWhileSuspended();
}

bool WorkerThread::Pause(std::chrono::milliseconds interval) {
    return control_->Pause(interval);
}

void WorkerThread::Run(WorkerThread* self, std::shared_ptr<ThreadControl> control,
                       std::shared_ptr<SyncCallQueue> queue) {
    std::exception_ptr error;
    try {
        self->Execute();
    } catch (...) {
        // Kept for whoever holds the handle; an escaping exception must not end the process.
        error = std::current_exception();
    }
    delete self;
    // The object is gone now: only the shared control state and queue are touched from here on.
    control->Signal(std::move(error));
    queue->Wake();
}

}  // namespace rcterm
