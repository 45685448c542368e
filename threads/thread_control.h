#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace rcterm {

class WorkerThread;

// What a worker thread shares with whoever started it: the termination request, the suspension
// and the completion. It outlives the thread object, which frees itself when its body returns.
class ThreadControl {
  public:
    ThreadControl() = default;
    ThreadControl(const ThreadControl&) = delete;
    ThreadControl& operator=(const ThreadControl&) = delete;

    void Terminate();
    bool Terminated() const;

    // Honoured where the body waits for it, never in the middle of its work.
    void Suspend();
    void Resume();
    bool Suspended() const;

    // The thread body has returned and its object is gone.
    bool Done() const;

    // Blocks until Done(). Not for the window thread: it must keep running synchronised calls
    // while it waits, which WindowThreadDispatcher::WaitFor does.
    void Wait() const;

    // The exception that escaped the thread body, or null.
    std::exception_ptr Error() const;

  private:
    // The thread's own side.
    friend class WorkerThread;
    void WaitWhileSuspended();
    bool Pause(std::chrono::milliseconds interval);
    void Signal(std::exception_ptr error);

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;  // any change of the fields below
    bool terminated_ = false;
    bool suspended_ = false;
    bool done_ = false;
    std::exception_ptr error_;
};

}  // namespace rcterm
