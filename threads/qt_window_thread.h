#pragma once

#include <QObject>
#include <QSocketNotifier>

#include "platform/wake_pipe.h"
#include "threads/window_thread_dispatcher.h"

namespace rcterm {

// Drives the synchronised calls of the worker threads from the Qt event loop. A worker that
// queues a call only writes a byte into a pipe; the window thread's event loop sees the pipe
// readable and runs the pending calls. No Qt call is ever made from a worker.
class QtWindowThread final : public QObject {
    Q_OBJECT

  public:
    explicit QtWindowThread(QObject* parent = nullptr);
    ~QtWindowThread() override;

    WindowThreadDispatcher& Dispatcher() { return dispatcher_; }

  private:
    WakePipe wake_;
    QSocketNotifier notifier_;
    WindowThreadDispatcher dispatcher_;
};

}  // namespace rcterm
