#include "platform/qt_wake_notifier.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QSignalSpy>
#include <QThread>
#include <thread>

#include "platform/termination_signals.h"

namespace rcterm {
namespace {

// A wake-up from a worker reaches the loop of the notifier's thread; one that comes while the
// receivers of the first run is not lost, since the notifier cleared before emitting.
TEST(QtWakeNotifier, AWakeUpFromAWorkerRunsOnTheLoopAndNoneIsLost) {
    QtWakeNotifier wake;
    QSignalSpy woken(&wake, &QtWakeNotifier::Woken);
    QThread* loopThread = nullptr;
    int runs = 0;
    QObject::connect(&wake, &QtWakeNotifier::Woken, [&] {
        loopThread = QThread::currentThread();
        if (++runs == 1) {
            wake.Signal();
        }
    });
    std::thread worker([&] { wake.Signal(); });
    worker.join();
    ASSERT_TRUE(woken.wait(5000));
    EXPECT_EQ(loopThread, QThread::currentThread());
    EXPECT_TRUE(woken.count() == 2 || woken.wait(5000));
    EXPECT_EQ(runs, 2);

    // Cleared without the loop: nothing comes.
    wake.Signal();
    wake.Clear();
    EXPECT_FALSE(woken.wait(200));
    EXPECT_EQ(runs, 2);
}

TEST(QtWakeNotifier, ATerminationSignalWakesTheLoop) {
    TerminationSignals termination;
    QtWakeNotifier onSignal(termination);
    QSignalSpy woken(&onSignal, &QtWakeNotifier::Woken);
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(woken.wait(5000));
}

}  // namespace
}  // namespace rcterm
