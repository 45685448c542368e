/*
 * Forwards each request to the shared control state after checking for an empty handle, so copies
 * of one handle all see the same thread.
 */
#include "threads/worker_handle.h"

#include <utility>

namespace rcterm {

WorkerHandle::WorkerHandle(std::shared_ptr<ThreadControl> control) : control_(std::move(control)) {}

void WorkerHandle::Terminate() {
    if (control_) {
        control_->Terminate();
    }
}

bool WorkerHandle::Done() const {
    return !control_ || control_->Done();
}

std::exception_ptr WorkerHandle::Error() const {
    // An empty handle reports no error.
    return control_ ? control_->Error() : nullptr;
}

void WorkerHandle::Wait(WindowThreadDispatcher& dispatcher) const {
    if (control_) {
        dispatcher.WaitFor(*control_);
    }
}

}  // namespace rcterm
