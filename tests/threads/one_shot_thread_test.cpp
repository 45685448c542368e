#include "threads/one_shot_thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "threads/poller_thread.h"
#include "threads/test_window_thread.h"

namespace rcterm::test {
namespace {

// Starts a task and hands back its completion token, taken before the task could free itself.
std::shared_ptr<ThreadCompletion> StartTask(ThreadCallback notifier, ThreadCallback work,
                                            WindowThreadDispatcher& dispatcher) {
    std::shared_ptr<ThreadCompletion> completion;
    new TFW_UpdateThread(std::move(notifier), std::move(work), dispatcher, &completion);
    return completion;
}

TFW_UpdateThread& Task(WorkerThread& sender) {
    return dynamic_cast<TFW_UpdateThread&>(sender);
}

TEST(FwUpdateThreadTest, WithoutANotifierTheWorkRunsAndSetStatusOnlyStoresTheText) {
    TestWindowThread window;
    const auto work = [&](WorkerThread& sender) {
        Task(sender).SetStatus("DONE");
        window.Record("status " + Task(sender).Status());
    };
    const auto completion = StartTask(nullptr, work, window.Dispatcher());
    window.Dispatcher().WaitFor(*completion);

    EXPECT_EQ(window.Events(), OnWorker({"status DONE"}));
    EXPECT_EQ(completion->Error(), nullptr);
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
            window.Record(std::string("after ") + status);
        }
    };
    const auto completion = StartTask(notifier, work, window.Dispatcher());
    window.Dispatcher().WaitFor(*completion);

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
            window.Record(e.what());
        }
    };
    const auto completion = StartTask(notifier, work, window.Dispatcher());
    window.Dispatcher().WaitFor(*completion);

    EXPECT_EQ(window.Events(), OnWorker({"notifier failed"}));
    EXPECT_EQ(completion->Error(), nullptr);
}

TEST(FwUpdateThreadTest, AnExceptionEscapingTheWorkIsKeptInTheCompletion) {
    TestWindowThread window;
    const auto work = [](WorkerThread&) { throw std::logic_error("transfer failed"); };
    const auto completion = StartTask(nullptr, work, window.Dispatcher());
    window.Dispatcher().WaitFor(*completion);

    ASSERT_NE(completion->Error(), nullptr);
    EXPECT_THROW(std::rethrow_exception(completion->Error()), std::logic_error);
}

// The power-on task starts the poller from its own thread; the poller still serves the window.
TEST(FwUpdateThreadTest, APollerCreatedFromATaskRunsItsCallbacksOnTheWindowThread) {
    TestWindowThread window;
    std::shared_ptr<ThreadCompletion> poller;
    std::size_t cycles = 0;
    const auto first = [&](WorkerThread& sender) {
        poller = sender.Completion();
        window.Record("first");
    };
    const auto second = [&](WorkerThread& sender) {
        if (++cycles == 2) {
            sender.Terminate();
        }
    };
    const auto work = [&](WorkerThread&) {
        new TExecThread(std::chrono::milliseconds(1), second, first, nullptr, window.Dispatcher());
    };
    const auto task = StartTask(nullptr, work, window.Dispatcher());
    window.Dispatcher().WaitFor(*task);

    ASSERT_TRUE(window.RunUntil([&] { return poller && poller->Done(); }));
    EXPECT_EQ(window.Events(), OnWindow({"first", "first"}));
}

}  // namespace
}  // namespace rcterm::test
