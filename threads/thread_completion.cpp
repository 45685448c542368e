/*
 * Records a worker's end once: Signal stores the escaped exception and sets the flag under the
 * mutex, then wakes every Wait().
 */
#include "threads/thread_completion.h"

#include <utility>

namespace rcterm {

bool ThreadCompletion::Done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

void ThreadCompletion::Wait() const {
    std::unique_lock lock(mutex_);
    // Returns at once if already signalled; the predicate also absorbs spurious wake-ups.
    cv_.wait(lock, [this] { return done_; });
}

std::exception_ptr ThreadCompletion::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void ThreadCompletion::Signal(std::exception_ptr error) {
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(error);
        done_ = true;
    }
    cv_.notify_all();
}

}  // namespace rcterm
