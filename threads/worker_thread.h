#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "threads/sync_call_queue.h"
#include "threads/thread_completion.h"
#include "threads/window_thread_dispatcher.h"

namespace rcterm {

class WorkerThread;

// Work or a callback of a worker thread; it receives the thread object as its sender.
using ThreadCallback = std::function<void(WorkerThread& sender)>;

// Base of the self-freeing worker threads: termination request, suspension between steps and a
// completion token. Create derived objects with new; each deletes itself when its body returns.
class WorkerThread {
  public:
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Terminate();
    bool Terminated() const;

    // Honoured where the body calls WaitWhileSuspended, never in the middle of its work.
    void Suspend();
    void Resume();
    bool Suspended() const;

    // Take it while the object surely exists (before asking the thread to end, or inside one of
    // its callbacks); it stays valid after the object has deleted itself.
    std::shared_ptr<ThreadCompletion> Completion() const { return completion_; }

    // Runs call on the window thread and waits for it; its exception is rethrown here.
    void Synchronize(const std::function<void()>& call);

    // Runs callback(*this) on the window thread and waits for it; an empty callback is skipped.
    void Synchronize(const ThreadCallback& callback);

  protected:
    explicit WorkerThread(WindowThreadDispatcher& dispatcher);
    virtual ~WorkerThread();

    // The thread body.
    virtual void Execute() = 0;

    // Starts the body; the most-derived constructor calls it last, once every field is stored.
    void Start();

    // Blocks while suspended; returns at once on resumption or a termination request.
    void WaitWhileSuspended();

    // Sleeps for interval; returns false when a termination request cut the sleep short or
    // came before it.
    bool Pause(std::chrono::milliseconds interval);

  private:
    static void Run(WorkerThread* self, std::shared_ptr<ThreadCompletion> completion,
                    std::shared_ptr<SyncCallQueue> queue);

    const std::shared_ptr<SyncCallQueue> queue_;
    const std::shared_ptr<ThreadCompletion> completion_;

    mutable std::mutex stateMutex_;
    std::condition_variable stateCv_;
    bool terminated_ = false;
    bool suspended_ = false;
};

}  // namespace rcterm
