#pragma once

#include <memory>

#include "threads/worker_handle.h"

namespace rcterm {

// The handle of a poller, which may also be paused between two cycles.
class PollerHandle final : public WorkerHandle {
  public:
    PollerHandle() = default;
    explicit PollerHandle(std::shared_ptr<ThreadControl> control);

    // The poller finishes the cycle under way, then waits until Resume() or a termination
    // request. An empty handle ignores both.
    void Suspend();
    void Resume();
    bool Suspended() const;
};

}  // namespace rcterm
