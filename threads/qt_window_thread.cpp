#include "threads/qt_window_thread.h"

namespace rcterm {

QtWindowThread::QtWindowThread(QObject* parent)
    : QObject(parent), notifier_(wake_.ReadFd(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] {
        // Drained first: a call queued while the pending ones run signals again.
        wake_.Drain();
        dispatcher_.RunPending();
    });
    dispatcher_.SetWakeHook([this] { wake_.Signal(); });
}

QtWindowThread::~QtWindowThread() {
    dispatcher_.SetWakeHook(nullptr);
}

}  // namespace rcterm
