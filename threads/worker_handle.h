#pragma once

#include <exception>
#include <memory>

#include "threads/thread_control.h"
#include "threads/window_thread_dispatcher.h"

namespace rcterm {

// What the creator of a worker thread keeps: the thread's shared control state, which stays
// valid after the thread object has freed itself. An empty handle stands for no thread: it is
// done, and asking it to end does nothing.
class WorkerHandle {
  public:
    WorkerHandle() = default;
    explicit WorkerHandle(std::shared_ptr<ThreadControl> control);

    explicit operator bool() const { return control_ != nullptr; }

    // Asks the thread to end; it notices where its body looks, never in the middle of its work.
    void Terminate();

    bool Done() const;
    // The exception that escaped the thread body, or null.
    std::exception_ptr Error() const;

    // Waits until the thread has ended. On the window thread the queued synchronised calls run
    // meanwhile, so a worker blocked in one can finish.
    void Wait(WindowThreadDispatcher& dispatcher) const;

    // Forgets the thread; the thread itself runs on.
    void Reset() { control_.reset(); }

  protected:
    std::shared_ptr<ThreadControl> control_;
};

}  // namespace rcterm
