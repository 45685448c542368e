#include "threads/qt_window_thread.h"

namespace rcterm {

QtWindowThread::QtWindowThread(QObject* parent) : QObject(parent) {
    // The notifier clears the wake-up before this runs: a call queued while the pending ones
    // run signals again.
    connect(&wake_, &QtWakeNotifier::Woken, this, [this] { dispatcher_.RunPending(); });
    dispatcher_.SetWakeHook([this] { wake_.Signal(); });
}

QtWindowThread::~QtWindowThread() {
    dispatcher_.SetWakeHook(nullptr);
}

}  // namespace rcterm
