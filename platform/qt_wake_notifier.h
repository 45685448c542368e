#pragma once

#include <QObject>
#include <memory>

#include "threads/wake_signal.h"

class QSocketNotifier;

namespace rcterm {

class TerminationSignals;
class WakePipe;

// Brings a wake-up into the event loop of the thread that makes the notifier: once it is
// signalled, from any thread or a signal handler, the loop clears it and emits Woken(). Cleared
// first, so a wake-up that comes while Woken()'s receivers run is seen again.
class QtWakeNotifier final : public QObject, public WakeSignal {
    Q_OBJECT

  public:
    // A wake-up of its own. Throws std::runtime_error when the system cannot make one.
    explicit QtWakeNotifier(QObject* parent = nullptr);
    // The wake-up that a termination signal sets.
    explicit QtWakeNotifier(TerminationSignals& termination, QObject* parent = nullptr);
    ~QtWakeNotifier() override;

    void Signal() override;
    void Clear() override;

  signals:
    void Woken();

  private:
    QtWakeNotifier(std::unique_ptr<WakePipe> own, WakePipe* wake, QObject* parent);

    std::unique_ptr<WakePipe> own_;
    WakePipe& wake_;
    // Goes before the pipe it watches.
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace rcterm
