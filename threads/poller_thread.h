#pragma once

#include <chrono>
#include <string>

#include "threads/poller_handle.h"
#include "threads/window_thread_dispatcher.h"
#include "threads/worker_thread.h"

namespace rcterm {

// How a periodic worker begins: at once, or suspended so that no cycle runs before Resume().
enum class StartMode { Running, Suspended };

// The periodic worker: each cycle runs the work here, then the first and the second callback on
// the window thread, then pauses for the interval. It deletes itself when it ends; its creator
// keeps the handle.
class TExecThread final : public WorkerThread {
  public:
    static PollerHandle Start(std::chrono::milliseconds interval, ThreadCallback secondCallback,
                              ThreadCallback firstCallback, ThreadCallback work,
                              WindowThreadDispatcher& dispatcher,
                              StartMode mode = StartMode::Running);

    // Message of a link failure: written by the work, read by the second callback of the same
    // cycle while this thread waits for it.
    const std::string& ErrorText() const { return errorText_; }
    void SetErrorText(std::string text);

  private:
    TExecThread(std::chrono::milliseconds interval, ThreadCallback secondCallback,
                ThreadCallback firstCallback, ThreadCallback work,
                WindowThreadDispatcher& dispatcher);
    ~TExecThread() override;

    void Execute() override;

    const ThreadCallback work_;
    const ThreadCallback firstCallback_;
    const ThreadCallback secondCallback_;
    const std::chrono::milliseconds interval_;
    std::string errorText_;
};

}  // namespace rcterm
