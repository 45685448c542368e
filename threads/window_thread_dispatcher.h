#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "threads/sync_call_queue.h"
#include "threads/thread_control.h"

namespace rcterm {

// The window thread's end of the synchronised call: bound to the thread that creates it.
// Destroying it refuses further calls, so a worker still running then fails instead of hanging.
class WindowThreadDispatcher {
  public:
    WindowThreadDispatcher();
    ~WindowThreadDispatcher();

    WindowThreadDispatcher(const WindowThreadDispatcher&) = delete;
    WindowThreadDispatcher& operator=(const WindowThreadDispatcher&) = delete;

    bool IsWindowThread() const;

    // Runs call on the window thread and returns when it has run; its exception is rethrown
    // here. On the window thread itself the call runs inline.
    void Synchronize(const std::function<void()>& call);

    // Window thread: runs the calls queued so far; returns how many ran.
    std::size_t RunPending();

    // Called on a worker each time it queues a call; an event loop posts itself a RunPending.
    void SetWakeHook(std::function<void()> hook);

    // Waits until the thread has ended. On the window thread the queued calls
    // run meanwhile, so a worker blocked in Synchronize can finish.
    void WaitFor(const ThreadControl& thread);

    // Window thread: runs queued calls until done() holds or timeout passes; returns done().
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Shared with the worker threads, which must not depend on this object's lifetime.
    const std::shared_ptr<SyncCallQueue>& Queue() const { return queue_; }

  private:
    std::shared_ptr<SyncCallQueue> queue_;
};

}  // namespace rcterm
