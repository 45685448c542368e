#pragma once

#include <QObject>

#include "platform/qt_wake_notifier.h"
#include "threads/window_thread_dispatcher.h"

namespace rcterm {

// Drives the synchronised calls of the worker threads from the Qt event loop. A worker that
// queues a call only signals a wake-up; the window thread's event loop sees it and runs the
// pending calls. No Qt call is ever made from a worker.
class QtWindowThread final : public QObject {
    Q_OBJECT

  public:
    explicit QtWindowThread(QObject* parent = nullptr);
    ~QtWindowThread() override;

    WindowThreadDispatcher& Dispatcher() { return dispatcher_; }

  private:
    QtWakeNotifier wake_;
    WindowThreadDispatcher dispatcher_;
};

}  // namespace rcterm
