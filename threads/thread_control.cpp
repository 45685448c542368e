/*
 * Keeps the flags a worker and its starter share under one mutex and one condition variable: the
 * starter sets termination and suspension, the thread parks in WaitWhileSuspended and Pause, and
 * Signal marks the body's end for Wait().
 */
#include "threads/thread_control.h"

#include <utility>

namespace rcterm {

void ThreadControl::Terminate() {
    {
        std::lock_guard lock(mutex_);
        terminated_ = true;
    }
    cv_.notify_all();
}

bool ThreadControl::Terminated() const {
    std::lock_guard lock(mutex_);
    return terminated_;
}

void ThreadControl::Suspend() {
    // No notify is needed: no waiter's condition becomes true when suspension begins, only when it
    // ends.
    std::lock_guard lock(mutex_);
    suspended_ = true;
}

void ThreadControl::Resume() {
    {
        std::lock_guard lock(mutex_);
        suspended_ = false;
    }
    cv_.notify_all();
}

bool ThreadControl::Suspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

bool ThreadControl::Done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

void ThreadControl::Wait() const {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return done_; });
}

std::exception_ptr ThreadControl::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void ThreadControl::WaitWhileSuspended() {
    std::unique_lock lock(mutex_);
    // A termination request also ends the wait: a suspended thread that is told to end must
    // not stay parked for ever.
    cv_.wait(lock, [this] { return !suspended_ || terminated_; });
}

bool ThreadControl::Pause(std::chrono::milliseconds interval) {
    std::unique_lock lock(mutex_);
    // wait_for returns the predicate's value, so true means a termination request; for example, a
    // request 100 ms into a 500 ms pause ends it early and Pause returns false.
    return !cv_.wait_for(lock, interval, [this] { return terminated_; });
}

void ThreadControl::Signal(std::exception_ptr error) {
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(error);
        done_ = true;
    }
    cv_.notify_all();
}

}  // namespace rcterm
