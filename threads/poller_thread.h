#pragma once

#include <chrono>
#include <string>

#include "threads/poller_handle.h"
#include "threads/window_thread_dispatcher.h"
#include "threads/worker_thread.h"

namespace rcterm {

// How a periodic worker begins: at once, or suspended so that no cycle runs before Resume().
enum class StartMode { Running, Suspended };

// What one cycle of the poller runs, in the order of the fields, which designated initializers
// at a call site must keep; an empty callback is skipped.
struct PollerCallbacks {
    ThreadCallback poll = nullptr;           // on the poller's own thread
    ThreadCallback updateDisplay = nullptr;  // then on the window thread, the poller waiting
    ThreadCallback checkLink = nullptr;      // then on the window thread, the poller waiting
};

// The periodic worker: each cycle runs its callbacks, then pauses for the interval. It deletes
// itself when it ends; its creator keeps the handle.
class TExecThread final : public WorkerThread {
  public:
    static PollerHandle Start(PollerCallbacks callbacks, std::chrono::milliseconds interval,
                              WindowThreadDispatcher& dispatcher,
                              StartMode mode = StartMode::Running);

    // Message of a link failure: written by the poll, read by checkLink of the same cycle while
    // this thread waits for it.
    const std::string& ErrorText() const { return errorText_; }
    void SetErrorText(std::string text);

  private:
    TExecThread(PollerCallbacks callbacks, std::chrono::milliseconds interval,
                WindowThreadDispatcher& dispatcher);
    ~TExecThread() override;

    void Execute() override;

    const PollerCallbacks callbacks_;
    const std::chrono::milliseconds interval_;
    std::string errorText_;
};

}  // namespace rcterm
