/*
 * Tests the contract of WindowThreadDispatcher. On the window thread, Synchronize runs its call
 * inline; from a worker it queues the call, blocks until RunPending or WaitUntil runs it on the
 * window thread, and rethrows the call's exception in the worker. Running queued calls is refused
 * on any other thread. Destroying the dispatcher makes both waiting and later calls fail, through
 * a queue that outlives it. QueuedCallSignal watches the wake hook, so a test can learn that a
 * call is queued without running it.
 */
#include "threads/window_thread_dispatcher.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "threads/test_window_thread.h"

namespace rcterm::test {
namespace {

// Lets the window thread wait, without running anything, until a worker has queued a call.
class QueuedCallSignal {
  public:
    // The hook may fire on any thread. The count and the flag are guarded by mutex_, and window_
    // is the id of the thread that built this signal.
    explicit QueuedCallSignal(WindowThreadDispatcher& dispatcher) {
        dispatcher.SetWakeHook([this] {
            {
                std::lock_guard lock(mutex_);
                ++queued_;
                hookOnWindowThread_ = hookOnWindowThread_ || std::this_thread::get_id() == window_;
            }
            cv_.notify_all();
        });
    }

    // Returns false if fewer than count wake-ups arrive within 20 seconds.
    bool WaitForQueued(int count) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return queued_ >= count; });
    }

    bool HookRanOnWindowThread() {
        std::lock_guard lock(mutex_);
        return hookOnWindowThread_;
    }

  private:
    const std::thread::id window_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable cv_;
    int queued_ = 0;
    bool hookOnWindowThread_ = false;
};

TEST(WindowThreadDispatcherTest, OnTheWindowThreadACallRunsInlineAndThrowsDirectly) {
    TestWindowThread window;
    window.Dispatcher().Synchronize([&] { window.Record("inline"); });
    EXPECT_EQ(window.Events(), OnWindow({"inline"}));
    EXPECT_THROW(window.Dispatcher().Synchronize([] { throw std::out_of_range("inline"); }),
                 std::out_of_range);
    // The inline calls never entered the queue, so nothing is pending.
    EXPECT_EQ(window.Dispatcher().RunPending(), 0u);
}

TEST(WindowThreadDispatcherTest, AWorkerBlocksUntilTheWindowThreadHasRunItsCall) {
    TestWindowThread window;
    QueuedCallSignal signal(window.Dispatcher());
    std::thread worker([&] {
        window.Dispatcher().Synchronize([&] { window.Record("call"); });
        window.Record("returned");
    });

    ASSERT_TRUE(signal.WaitForQueued(1));
    // The hook fired on the worker as it queued the call, not on the window thread.
    EXPECT_FALSE(signal.HookRanOnWindowThread());
    // The worker is blocked and its call has not run yet, so the log is still empty.
    EXPECT_TRUE(window.Events().empty());
    // RunPending returns the number of calls it ran, and running this one call releases the
    // worker.
    EXPECT_EQ(window.Dispatcher().RunPending(), 1u);
    worker.join();

    EXPECT_EQ(window.Events(), (std::vector<ThreadEvent>{{"call", true}, {"returned", false}}));
}

TEST(WindowThreadDispatcherTest, AnExceptionInTheCallIsRethrownInTheWorker) {
    TestWindowThread window;
    std::string caught;
    std::thread worker([&] {
        try {
            window.Dispatcher().Synchronize([] { throw std::runtime_error("display failed"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        window.Record("returned");
    });
    // RunUntil serves the queued call, whose exception goes back to the worker, which then records
    // returned.
    ASSERT_TRUE(window.RunUntil([&] { return window.Count("returned") == 1; }));
    worker.join();
    EXPECT_EQ(caught, "display failed");
}

TEST(WindowThreadDispatcherTest, RunningCallsOffTheWindowThreadIsRefused) {
    TestWindowThread window;
    bool runPendingRefused = false;
    bool waitUntilRefused = false;
    std::thread other([&] {
        try {
            window.Dispatcher().RunPending();
        } catch (const std::logic_error&) {
            runPendingRefused = true;
        }
        try {
            window.Dispatcher().WaitUntil([] { return true; }, std::chrono::milliseconds(1));
        } catch (const std::logic_error&) {
            waitUntilRefused = true;
        }
    });
    other.join();
    EXPECT_TRUE(runPendingRefused);
    EXPECT_TRUE(waitUntilRefused);
}

// A worker still running when the window goes away must fail, not hang or touch freed memory.
TEST(WindowThreadDispatcherTest, DestroyingTheDispatcherFailsWaitingAndLaterCalls) {
    auto dispatcher = std::make_unique<WindowThreadDispatcher>();
    QueuedCallSignal signal(*dispatcher);
    // The shared queue outlives the dispatcher, so the worker can still call into it after the
    // reset.
    const std::shared_ptr<SyncCallQueue> queue = dispatcher->Queue();
    bool ran = false;
    std::string waitingError;
    std::string laterError;
    std::thread worker([&] {
        try {
            queue->Synchronize([&] { ran = true; });
        } catch (const std::runtime_error& e) {
            waitingError = e.what();
        }
        try {
            queue->Synchronize([&] { ran = true; });
        } catch (const std::runtime_error& e) {
            laterError = e.what();
        }
    });
    ASSERT_TRUE(signal.WaitForQueued(1));
    // The dispatcher is destroyed while the worker waits in its first Synchronize, which must then
    // throw instead of blocking.
    dispatcher.reset();
    worker.join();

    EXPECT_FALSE(ran);
    EXPECT_NE(waitingError.find("window thread"), std::string::npos) << waitingError;
    // A call made after destruction fails with the same message as the call that was waiting.
    EXPECT_EQ(laterError, waitingError);
}

}  // namespace
}  // namespace rcterm::test
