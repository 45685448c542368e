#pragma once

#include <string>

#include "threads/window_thread_dispatcher.h"
#include "threads/worker_handle.h"
#include "threads/worker_thread.h"

namespace rcterm {

// The one-shot worker: runs its work once and reports progress through a status text that its
// notifier reads on the window thread. It deletes itself when it ends; its creator keeps the
// handle.
class TFW_UpdateThread final : public WorkerThread {
  public:
    static WorkerHandle Start(ThreadCallback notifier, ThreadCallback work,
                              WindowThreadDispatcher& dispatcher);

    // Stores text, then runs the notifier on the window thread and waits until it has returned.
    void SetStatus(std::string text);

    // Read by the notifier, while this thread waits for it.
    const std::string& Status() const { return status_; }

  private:
    TFW_UpdateThread(ThreadCallback notifier, ThreadCallback work,
                     WindowThreadDispatcher& dispatcher);
    ~TFW_UpdateThread() override;

    void Execute() override;

    const ThreadCallback work_;
    const ThreadCallback notifier_;
    std::string status_;
};

}  // namespace rcterm
