#include "threads/sync_call_queue.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace rcterm {

namespace {

const char* const kClosedMessage =
    "synchronised call refused: the window thread no longer serves calls";

}  // namespace

SyncCallQueue::SyncCallQueue(std::thread::id owner) : owner_(owner) {}

bool SyncCallQueue::IsOwnerThread() const {
    return std::this_thread::get_id() == owner_;
}

void SyncCallQueue::Synchronize(const std::function<void()>& call) {
    if (IsOwnerThread()) {
        call();
        return;
    }
    // Lives on this stack: the owner only touches it until it marks it done.
    PendingCall pending;
    pending.call = &call;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            throw std::runtime_error(kClosedMessage);
        }
        pending_.push_back(&pending);
    }
    ownerCv_.notify_all();
    CallWakeHook();
    {
        std::unique_lock lock(mutex_);
        doneCv_.wait(lock, [&pending] { return pending.done; });
    }
    if (pending.error) {
        std::rethrow_exception(pending.error);
    }
}

std::size_t SyncCallQueue::RunPending() {
    RequireOwnerThread("RunPending");
    // Only the calls present now: a worker that queues again at once must not starve the loop.
    std::size_t limit = 0;
    {
        std::lock_guard lock(mutex_);
        limit = pending_.size();
    }
    std::size_t ran = 0;
    while (ran < limit) {
        PendingCall* pending = nullptr;
        {
            // Taken one at a time, so that a call that itself waits for a worker still finds
            // that worker's call in the queue.
            std::lock_guard lock(mutex_);
            if (pending_.empty()) {
                break;
            }
            pending = pending_.front();
            pending_.pop_front();
        }
        RunOne(*pending);
        ++ran;
    }
    return ran;
}

bool SyncCallQueue::WaitUntil(const std::function<bool()>& done,
                              std::chrono::steady_clock::time_point deadline) {
    RequireOwnerThread("WaitUntil");
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!pending_.empty()) {
            PendingCall* pending = pending_.front();
            pending_.pop_front();
            lock.unlock();
            RunOne(*pending);
            lock.lock();
            continue;
        }
        // done() runs unlocked so that it may use anything, this queue included; a Wake() in
        // the meantime shows as a changed wakes_.
        const std::uint64_t seen = wakes_;
        lock.unlock();
        if (done()) {
            return true;
        }
        lock.lock();
        const auto woken = [this, seen] { return !pending_.empty() || wakes_ != seen; };
        if (deadline == std::chrono::steady_clock::time_point::max()) {
            ownerCv_.wait(lock, woken);
        } else if (!ownerCv_.wait_until(lock, deadline, woken)) {
            lock.unlock();
            return done();
        }
    }
}

void SyncCallQueue::Wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    ownerCv_.notify_all();
}

void SyncCallQueue::SetWakeHook(std::function<void()> hook) {
    std::lock_guard lock(hookMutex_);
    wakeHook_ = std::move(hook);
}

void SyncCallQueue::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        const auto error = std::make_exception_ptr(std::runtime_error(kClosedMessage));
        for (PendingCall* pending : pending_) {
            pending->error = error;
            pending->done = true;
        }
        pending_.clear();
        ++wakes_;
    }
    doneCv_.notify_all();
    ownerCv_.notify_all();
    SetWakeHook(nullptr);
}

void SyncCallQueue::RunOne(PendingCall& pending) {
    try {
        (*pending.call)();
    } catch (...) {
        pending.error = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        pending.done = true;
    }
    doneCv_.notify_all();
}

void SyncCallQueue::CallWakeHook() {
    // Held while the hook runs, so that Close() cannot return while a hook is still in use.
    std::lock_guard lock(hookMutex_);
    if (!wakeHook_) {
        return;
    }
    try {
        wakeHook_();
    } catch (...) {
        // The call is queued all the same; it runs at the next RunPending or WaitUntil.
    }
}

void SyncCallQueue::RequireOwnerThread(const char* operation) const {
    if (!IsOwnerThread()) {
        throw std::logic_error(std::string(operation) + " called off the window thread");
    }
}

}  // namespace rcterm
