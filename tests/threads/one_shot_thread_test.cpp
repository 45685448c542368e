/*
 * Tests TFW_UpdateThread, a task that runs one work callback on its own thread and reports through
 * the WindowThreadDispatcher of a TestWindowThread. Each test starts the task and calls Wait with
 * that dispatcher, and checks the log only after Wait returns, when every event is in place. The
 * cases cover SetStatus with and without a notifier, where exceptions from the notifier and from
 * the work end up, and a poller started from inside a task.
 */
#include "threads/one_shot_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "threads/poller_thread.h"
#include "threads/test_window_thread.h"

namespace rcterm::test {
namespace {

// A dynamic_cast to a reference throws std::bad_cast instead of giving null, so a sender of
// another type fails the test at once.
TFW_UpdateThread& Task(WorkerThread& sender) {
    return dynamic_cast<TFW_UpdateThread&>(sender);
}

TEST(FwUpdateThreadTest, WithoutANotifierTheWorkRunsAndSetStatusOnlyStoresTheText) {
    TestWindowThread window;
    const auto work = [&](WorkerThread& sender) {
        Task(sender).SetStatus("DONE");
        // This is recorded on the worker, so the expected event is false; Status gives back the
        // text SetStatus stored.
        window.Record("status " + Task(sender).Status());
    };
    const WorkerHandle task = TFW_UpdateThread::Start(nullptr, work, window.Dispatcher());
    task.Wait(window.Dispatcher());

    EXPECT_EQ(window.Events(), OnWorker({"status DONE"}));
    EXPECT_EQ(task.Error(), nullptr);
}

// Each SetStatus waits for its notifier, so the log interleaves strictly.
TEST(FwUpdateThreadTest, TheNotifierSeesEachStatusOnTheWindowThreadBeforeWorkGoesOn) {
    TestWindowThread window;
    const auto notifier = [&](WorkerThread& sender) {
        if (auto* task = dynamic_cast<TFW_UpdateThread*>(&sender)) {
            window.Record(task->Status());
        }
    };
    const auto work = [&](WorkerThread& sender) {
        for (const char* status : {"RUN", "RUN", "HALT", "DONE"}) {
            Task(sender).SetStatus(status);
            // This is recorded only after SetStatus returns, and the expected log places it right
            // after the window thread's record of the same status.
            window.Record(std::string("after ") + status);
        }
    };
    const WorkerHandle task = TFW_UpdateThread::Start(notifier, work, window.Dispatcher());
    task.Wait(window.Dispatcher());

    EXPECT_EQ(window.Events(), (std::vector<ThreadEvent>{{"RUN", true},
                                                         {"after RUN", false},
                                                         {"RUN", true},
                                                         {"after RUN", false},
                                                         {"HALT", true},
                                                         {"after HALT", false},
                                                         {"DONE", true},
                                                         {"after DONE", false}}));
}

TEST(FwUpdateThreadTest, AnExceptionInTheNotifierIsRethrownFromSetStatus) {
    TestWindowThread window;
    const auto notifier = [](WorkerThread&) { throw std::runtime_error("notifier failed"); };
    const auto work = [&](WorkerThread& sender) {
        try {
            Task(sender).SetStatus("RUN");
        } catch (const std::runtime_error& e) {
            // The notifier's exception comes back out of SetStatus on the worker, so it is caught
            // and logged there, as OnWorker expects.
            window.Record(e.what());
        }
    };
    const WorkerHandle task = TFW_UpdateThread::Start(notifier, work, window.Dispatcher());
    task.Wait(window.Dispatcher());

    EXPECT_EQ(window.Events(), OnWorker({"notifier failed"}));
    // The work caught the exception, so nothing reached the task's completion.
    EXPECT_EQ(task.Error(), nullptr);
}

TEST(FwUpdateThreadTest, AnExceptionEscapingTheWorkIsKeptInTheCompletion) {
    TestWindowThread window;
    const auto work = [](WorkerThread&) { throw std::logic_error("transfer failed"); };
    const WorkerHandle task = TFW_UpdateThread::Start(nullptr, work, window.Dispatcher());
    task.Wait(window.Dispatcher());

    ASSERT_NE(task.Error(), nullptr);
    // Error holds an exception_ptr, and rethrowing it gives back the original logic_error type.
    EXPECT_THROW(std::rethrow_exception(task.Error()), std::logic_error);
}

// The power-on task starts the poller from its own thread; the poller still serves the window.
TEST(FwUpdateThreadTest, APollerCreatedFromATaskRunsItsCallbacksOnTheWindowThread) {
    TestWindowThread window;
    PollerHandle poller;  // written on the task's thread, read once the task has ended
    std::size_t cycles = 0;
    const auto updateDisplay = [&](WorkerThread&) { window.Record("updateDisplay"); };
    const auto checkLink = [&](WorkerThread& sender) {
        // Terminating on the second checkLink ends the poller after that cycle, which gives
        // exactly two updateDisplay events; this poller has no poll callback.
        if (++cycles == 2) {
            sender.Terminate();
        }
    };
    const auto work = [&](WorkerThread&) {
        poller = TExecThread::Start({.updateDisplay = updateDisplay, .checkLink = checkLink},
                                    std::chrono::milliseconds(1), window.Dispatcher());
    };
    const WorkerHandle task = TFW_UpdateThread::Start(nullptr, work, window.Dispatcher());
    task.Wait(window.Dispatcher());

    // The task ends as soon as Start returns, but the poller runs on, so the window thread must
    // keep serving it until it is done.
    ASSERT_TRUE(window.RunUntil([&] { return poller.Done(); }));
    EXPECT_EQ(window.Events(), OnWindow({"updateDisplay", "updateDisplay"}));
}

}  // namespace
}  // namespace rcterm::test
