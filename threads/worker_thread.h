#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "threads/sync_call_queue.h"
#include "threads/thread_control.h"
#include "threads/window_thread_dispatcher.h"

namespace rcterm {

class WorkerThread;

// Work or a callback of a worker thread; it receives the thread object as its sender.
using ThreadCallback = std::function<void(WorkerThread& sender)>;

// Base of the self-freeing worker threads. Each is started by a function of the derived class
// that hands its creator a handle to the shared control state; the object deletes itself when
// its body returns, so only its own work and callbacks may touch it.
class WorkerThread {
  public:
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // For the thread's own work and callbacks; everybody else asks through the handle.
    void Terminate();
    bool Terminated() const;

    // Runs call on the window thread and waits for it; its exception is rethrown here.
    void Synchronize(const std::function<void()>& call);

    // Runs callback(*this) on the window thread and waits for it; an empty callback is skipped.
    void Synchronize(const ThreadCallback& callback);

  protected:
    explicit WorkerThread(WindowThreadDispatcher& dispatcher);
    virtual ~WorkerThread();

    // The thread body.
    virtual void Execute() = 0;

    // Shared with the handle; take it before Launch(), after which the object may be gone.
    const std::shared_ptr<ThreadControl>& Control() const { return control_; }

    // Starts the body; called once every field is stored.
    void Launch();

    // Blocks while suspended; returns at once on resumption or a termination request.
    void WaitWhileSuspended();

    // Sleeps for interval; returns false when a termination request cut the sleep short or
    // came before it.
    bool Pause(std::chrono::milliseconds interval);

  private:
    static void Run(WorkerThread* self, std::shared_ptr<ThreadControl> control,
                    std::shared_ptr<SyncCallQueue> queue);

    const std::shared_ptr<SyncCallQueue> queue_;
    const std::shared_ptr<ThreadControl> control_;
};

}  // namespace rcterm
