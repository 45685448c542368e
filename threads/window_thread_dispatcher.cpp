/*
 * Wraps a call queue bound to the creating thread's id, kept in a shared pointer so workers still
 * reach it after the dispatcher is gone.
 */
#include "threads/window_thread_dispatcher.h"

#include <thread>
#include <utility>

namespace rcterm {

WindowThreadDispatcher::WindowThreadDispatcher()
    : queue_(std::make_shared<SyncCallQueue>(std::this_thread::get_id())) {}

WindowThreadDispatcher::~WindowThreadDispatcher() {
    // Marks each queued call done with an error and clears the wake hook; the queue object lives
    // on while workers hold it.
    queue_->Close();
}

bool WindowThreadDispatcher::IsWindowThread() const {
    return queue_->IsOwnerThread();
}

void WindowThreadDispatcher::Synchronize(const std::function<void()>& call) {
    queue_->Synchronize(call);
}

std::size_t WindowThreadDispatcher::RunPending() {
    return queue_->RunPending();
}

void WindowThreadDispatcher::SetWakeHook(std::function<void()> hook) {
    queue_->SetWakeHook(std::move(hook));
}

void WindowThreadDispatcher::WaitFor(const ThreadControl& thread) {
    if (!IsWindowThread()) {
        // Another worker may simply block: the window thread serves the calls meanwhile.
        thread.Wait();
        return;
    }
    // The worker calls Wake() after signalling its end, which makes WaitUntil test Done() again;
    // no deadline, so it waits as long as needed.
    queue_->WaitUntil([&thread] { return thread.Done(); });
}

bool WindowThreadDispatcher::WaitUntil(const std::function<bool()>& done,
                                       std::chrono::milliseconds timeout) {
    return queue_->WaitUntil(done, std::chrono::steady_clock::now() + timeout);
}

}  // namespace rcterm
