#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>

namespace rcterm {

class WorkerThread;

// Signalled by a worker thread once its object is gone; outlives the object it stands for.
class ThreadCompletion {
  public:
    ThreadCompletion() = default;
    ThreadCompletion(const ThreadCompletion&) = delete;
    ThreadCompletion& operator=(const ThreadCompletion&) = delete;

    bool Done() const;

    // Blocks until Done(). Not for the window thread: it must keep running synchronised calls
    // while it waits, which WindowThreadDispatcher::WaitFor does.
    void Wait() const;

    // The exception that escaped the thread body, or null.
    std::exception_ptr Error() const;

  private:
    friend class WorkerThread;
    void Signal(std::exception_ptr error);

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool done_ = false;
    std::exception_ptr error_;
};

}  // namespace rcterm
