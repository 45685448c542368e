/*
 * Forwards a poller handle's pausing calls to the thread's shared control state, which the poller
 * checks between cycles.
 */
#include "threads/poller_handle.h"

#include <utility>

namespace rcterm {

PollerHandle::PollerHandle(std::shared_ptr<ThreadControl> control)
    : WorkerHandle(std::move(control)) {}

void PollerHandle::Suspend() {
    if (control_) {
        control_->Suspend();
    }
}

void PollerHandle::Resume() {
    if (control_) {
        control_->Resume();
    }
}

bool PollerHandle::Suspended() const {
    // An empty handle reports not suspended.
    return control_ && control_->Suspended();
}

}  // namespace rcterm
