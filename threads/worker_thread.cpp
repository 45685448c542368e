#include "threads/worker_thread.h"

#include <thread>
#include <utility>

namespace rcterm {

WorkerThread::WorkerThread(WindowThreadDispatcher& dispatcher)
    : queue_(dispatcher.Queue()), completion_(std::make_shared<ThreadCompletion>()) {}

WorkerThread::~WorkerThread() = default;

void WorkerThread::Terminate() {
    // Notified under the lock: once the thread sees the flag it may delete itself, cv included.
    std::lock_guard lock(stateMutex_);
    terminated_ = true;
    stateCv_.notify_all();
}

bool WorkerThread::Terminated() const {
    std::lock_guard lock(stateMutex_);
    return terminated_;
}

void WorkerThread::Suspend() {
    std::lock_guard lock(stateMutex_);
    suspended_ = true;
}

void WorkerThread::Resume() {
    std::lock_guard lock(stateMutex_);
    suspended_ = false;
    stateCv_.notify_all();
}

bool WorkerThread::Suspended() const {
    std::lock_guard lock(stateMutex_);
    return suspended_;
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

void WorkerThread::Start() {
    std::thread(&WorkerThread::Run, this, completion_, queue_).detach();
}

void WorkerThread::WaitWhileSuspended() {
    std::unique_lock lock(stateMutex_);
    // A termination request also ends the wait: a suspended thread that is told to end must
    // not stay parked for ever.
    stateCv_.wait(lock, [this] { return !suspended_ || terminated_; });
}

bool WorkerThread::Pause(std::chrono::milliseconds interval) {
    std::unique_lock lock(stateMutex_);
    return !stateCv_.wait_for(lock, interval, [this] { return terminated_; });
}

void WorkerThread::Run(WorkerThread* self, std::shared_ptr<ThreadCompletion> completion,
                       std::shared_ptr<SyncCallQueue> queue) {
    std::exception_ptr error;
    try {
        self->Execute();
    } catch (...) {
        // Kept for whoever holds the token; an escaping exception must not end the process.
        error = std::current_exception();
    }
    delete self;
    // The object is gone now: only the shared token and queue are touched from here on.
    completion->Signal(std::move(error));
    queue->Wake();
}

}  // namespace rcterm
