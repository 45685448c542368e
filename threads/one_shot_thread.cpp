#include "threads/one_shot_thread.h"

#include <utility>

namespace rcterm {

TFW_UpdateThread::TFW_UpdateThread(ThreadCallback notifier, ThreadCallback work,
                                   WindowThreadDispatcher& dispatcher,
                                   std::shared_ptr<ThreadCompletion>* completion)
    : WorkerThread(dispatcher), work_(std::move(work)), notifier_(std::move(notifier)) {
    if (completion != nullptr) {
        *completion = Completion();
    }
    Start();
}

TFW_UpdateThread::~TFW_UpdateThread() = default;

void TFW_UpdateThread::SetStatus(std::string text) {
    status_ = std::move(text);
    Synchronize(notifier_);
}

void TFW_UpdateThread::Execute() {
    if (work_) {
        work_(*this);
    }
}

}  // namespace rcterm
