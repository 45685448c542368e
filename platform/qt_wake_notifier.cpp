/*
 * Brings a WakePipe into the Qt event loop: a QSocketNotifier watches the pipe's read end. The
 * pipe is either owned by the notifier or borrowed from TerminationSignals.
 */
#include "platform/qt_wake_notifier.h"

#include <QSocketNotifier>
#include <utility>

#include "platform/termination_signals.h"
#include "platform/wake_pipe.h"

namespace rcterm {

QtWakeNotifier::QtWakeNotifier(QObject* parent)
    : QtWakeNotifier(std::make_unique<WakePipe>(), nullptr, parent) {}

QtWakeNotifier::QtWakeNotifier(TerminationSignals& termination, QObject* parent)
    : QtWakeNotifier(nullptr, &termination.Wake(), parent) {}

QtWakeNotifier::QtWakeNotifier(std::unique_ptr<WakePipe> own, WakePipe* wake, QObject* parent)
    : QObject(parent),
      own_(std::move(own)),
      wake_(wake != nullptr ? *wake : *own_),
      notifier_(std::make_unique<QSocketNotifier>(wake_.ReadFd(), QSocketNotifier::Read)) {
    // The pipe is cleared before Woken is emitted, so a signal that arrives while receivers run
    // makes the pipe readable again.
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        wake_.Clear();
        emit Woken();
    });
}

QtWakeNotifier::~QtWakeNotifier() = default;

void QtWakeNotifier::Signal() {
    wake_.Signal();
}

void QtWakeNotifier::Clear() {
    wake_.Clear();
}

}  // namespace rcterm
