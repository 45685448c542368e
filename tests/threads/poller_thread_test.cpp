#include "threads/poller_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "threads/one_shot_thread.h"
#include "threads/stop_poller.h"
#include "threads/test_window_thread.h"

namespace rcterm::test {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kInterval(1);

class ExecThreadTest : public ::testing::Test {
  protected:
    // A callback that logs name; it also checks that the sender is the poller itself.
    ThreadCallback Log(const std::string& name) {
        return [this, name](WorkerThread& sender) {
            EXPECT_NE(dynamic_cast<TExecThread*>(&sender), nullptr);
            window.Record(name);
        };
    }

    TestWindowThread window;
};

TEST_F(ExecThreadTest, EachCycleRunsWorkThenFirstThenSecondOnTheWindowThread) {
    TExecThread* poller =
        new TExecThread(kInterval, Log("second"), Log("first"), Log("work"), window.Dispatcher());
    ASSERT_TRUE(window.RunUntil([&] { return window.Count("second") >= 2; }));
    StopPoller(poller, window.Dispatcher());
    EXPECT_EQ(poller, nullptr);

    // A stop never cuts a cycle short, so the log holds whole cycles only.
    const std::vector<ThreadEvent> events = window.Events();
    ASSERT_GE(events.size(), 6u);
    ASSERT_EQ(events.size() % 3, 0u);
    const std::vector<ThreadEvent> cycle{{"work", false}, {"first", true}, {"second", true}};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i], cycle[i % 3]) << "event " << i;
    }
}

TEST_F(ExecThreadTest, EmptyCallbacksAreSkippedAndTheCyclesGoOn) {
    struct Case {
        bool work, first, second;
    };
    const Case cases[] = {{true, false, true},  {true, true, false},  {false, true, true},
                          {true, false, false}, {false, false, true}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "work " << c.work << " first " << c.first << " second " << c.second);
        TestWindowThread local;
        const auto log = [&local](const std::string& name) -> ThreadCallback {
            return [&local, name](WorkerThread&) { local.Record(name); };
        };
        std::vector<ThreadEvent> cycle;
        if (c.work) {
            cycle.push_back({"work", false});
        }
        if (c.first) {
            cycle.push_back({"first", true});
        }
        if (c.second) {
            cycle.push_back({"second", true});
        }
        TExecThread* poller = new TExecThread(kInterval, c.second ? log("second") : nullptr,
                                              c.first ? log("first") : nullptr,
                                              c.work ? log("work") : nullptr, local.Dispatcher());
        if (!cycle.empty()) {
            ASSERT_TRUE(local.RunUntil([&] { return local.Count(cycle.back().name) >= 3; }));
        }
        StopPoller(poller, local.Dispatcher());

        const std::vector<ThreadEvent> events = local.Events();
        ASSERT_EQ(events.size() % (cycle.empty() ? 1 : cycle.size()), 0u);
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i], cycle[i % cycle.size()]) << "event " << i;
        }
    }
}

// Freeze suspends the poller from a callback; it must finish that cycle, then stay parked until
// resumed, and a stop must end it from there without another poll.
TEST_F(ExecThreadTest, SuspendPausesBetweenCyclesResumeGoesOnAndAStopEndsIt) {
    enum class StopBy { StopPoller, TerminateOnly };
    for (const StopBy stopBy : {StopBy::StopPoller, StopBy::TerminateOnly}) {
        SCOPED_TRACE(stopBy == StopBy::StopPoller ? "StopPoller" : "Terminate only");
        TestWindowThread local;
        TExecThread* poller = nullptr;
        std::size_t cycles = 0;  // window thread only
        const auto first = [&](WorkerThread&) {
            ++cycles;
            if (cycles == 2 || cycles == 4) {
                poller->Suspend();
            }
        };
        const auto second = [&](WorkerThread&) { local.Record("second"); };
        const auto work = [&](WorkerThread&) { local.Record("work"); };
        poller = new TExecThread(kInterval, second, first, work, local.Dispatcher());

        ASSERT_TRUE(local.RunUntil([&] { return cycles == 2; }));
        EXPECT_TRUE(poller->Suspended());
        // A negative check: a running poller does hundreds of cycles in this time.
        EXPECT_FALSE(local.RunUntil([&] { return local.Count("work") > 2; }, milliseconds(300)));
        EXPECT_EQ(local.Count("second"), 2u) << "the suspending cycle finishes";

        poller->Resume();
        EXPECT_FALSE(poller->Suspended());
        ASSERT_TRUE(local.RunUntil([&] { return cycles == 4; }));
        EXPECT_FALSE(local.RunUntil([&] { return local.Count("work") > 4; }, milliseconds(100)));

        const std::shared_ptr<ThreadCompletion> completion = poller->Completion();
        if (stopBy == StopBy::StopPoller) {
            StopPoller(poller, local.Dispatcher());
        } else {
            // A termination request alone must not leave a suspended thread parked for ever.
            poller->Terminate();
            poller = nullptr;
            ASSERT_TRUE(local.RunUntil([&] { return completion->Done(); }));
        }
        EXPECT_TRUE(completion->Done());
        EXPECT_EQ(local.Count("work"), 4u);
        EXPECT_EQ(local.Count("second"), 4u);
    }
}

// A poller started while the picture is frozen: not one cycle may run before it is resumed.
TEST_F(ExecThreadTest, StartedSuspendedRunsNoCycleUntilResumed) {
    TExecThread* poller = new TExecThread(kInterval, Log("second"), Log("first"), Log("work"),
                                          window.Dispatcher(), StartMode::Suspended);
    EXPECT_TRUE(poller->Suspended());
    EXPECT_FALSE(window.RunUntil([&] { return window.Count("work") > 0; }, milliseconds(300)));

    poller->Resume();
    ASSERT_TRUE(window.RunUntil([&] { return window.Count("second") >= 1; }));
    StopPoller(poller, window.Dispatcher());
}

TEST_F(ExecThreadTest, StopWhileThePollerWaitsInASynchronisedCallLetsTheCallRunFirst) {
    std::mutex mutex;
    std::condition_variable cv;
    bool queued = false;
    window.Dispatcher().SetWakeHook([&] {
        {
            std::lock_guard lock(mutex);
            queued = true;
        }
        cv.notify_all();
    });
    TExecThread* poller =
        new TExecThread(kInterval, Log("second"), Log("first"), Log("work"), window.Dispatcher());
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return queued; }));
    }
    EXPECT_EQ(window.Count("first"), 0u) << "the poller waits for the window thread";

    StopPoller(poller, window.Dispatcher());
    EXPECT_EQ(window.Events(),
              (std::vector<ThreadEvent>{{"work", false}, {"first", true}, {"second", true}}));
}

// The way a link failure ends the connection: the work leaves its message, the second callback
// copies it and asks the poller to end without waiting, from inside the poller's own call.
TEST_F(ExecThreadTest, TerminationFromItsOwnSecondCallbackEndsItAfterThatCycle) {
    TExecThread* poller = nullptr;
    std::shared_ptr<ThreadCompletion> completion;
    std::vector<std::string> copiedTexts;
    std::size_t cycles = 0;
    const auto work = [&](WorkerThread& sender) {
        auto& self = dynamic_cast<TExecThread&>(sender);
        self.SetErrorText("LINK FAILED " + std::to_string(window.Count("work")));
        window.Record("work");
    };
    const auto second = [&](WorkerThread& sender) {
        ++cycles;
        completion = sender.Completion();
        if (cycles == 2) {
            copiedTexts.push_back(poller->ErrorText());
            poller->Terminate();
            poller = nullptr;
        }
    };
    poller = new TExecThread(kInterval, second, nullptr, work, window.Dispatcher());

    ASSERT_TRUE(window.RunUntil([&] { return completion && completion->Done(); }));
    EXPECT_EQ(poller, nullptr);
    EXPECT_EQ(cycles, 2u);
    EXPECT_EQ(window.Count("work"), 2u);
    EXPECT_EQ(copiedTexts, std::vector<std::string>{"LINK FAILED 1"});
    EXPECT_EQ(completion->Error(), nullptr);
}

// The poller then ends by itself; the exception is kept rather than ending the process.
TEST_F(ExecThreadTest, AnExceptionInACallbackReachesThePollerAndEndsIt) {
    std::shared_ptr<ThreadCompletion> completion;
    const auto first = [&](WorkerThread& sender) {
        completion = sender.Completion();
        throw std::runtime_error("display failed");
    };
    new TExecThread(kInterval, Log("second"), first, Log("work"), window.Dispatcher());

    ASSERT_TRUE(window.RunUntil([&] { return completion && completion->Done(); }));
    EXPECT_EQ(window.Events(), OnWorker({"work"}));
    ASSERT_NE(completion->Error(), nullptr);
    try {
        std::rethrow_exception(completion->Error());
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "display failed");
    }
}

TEST_F(ExecThreadTest, StopPollerWithoutAPollerDoesNothing) {
    TExecThread* poller = nullptr;
    StopPoller(poller, window.Dispatcher());
    EXPECT_EQ(poller, nullptr);
}

// A one-shot task may stop the poller from its own thread; the window thread keeps serving the
// poller's calls meanwhile.
TEST_F(ExecThreadTest, StopPollerFromAWorkerThreadWaitsWhileTheWindowThreadServes) {
    TExecThread* poller =
        new TExecThread(kInterval, Log("second"), Log("first"), Log("work"), window.Dispatcher());
    ASSERT_TRUE(window.RunUntil([&] { return window.Count("second") >= 1; }));

    std::shared_ptr<ThreadCompletion> task;
    const auto stopper = [&](WorkerThread&) {
        StopPoller(poller, window.Dispatcher());
        window.Record("stopped");
    };
    const auto notifier = [&](WorkerThread& sender) { task = sender.Completion(); };
    const auto taskWork = [&](WorkerThread& sender) {
        dynamic_cast<TFW_UpdateThread&>(sender).SetStatus("START");
        stopper(sender);
    };
    new TFW_UpdateThread(notifier, taskWork, window.Dispatcher());

    ASSERT_TRUE(window.RunUntil([&] { return task && task->Done(); }));
    EXPECT_EQ(poller, nullptr);
    const std::vector<ThreadEvent> events = window.Events();
    EXPECT_EQ(events.back(), (ThreadEvent{"stopped", false}));
    EXPECT_EQ(window.Count("work"), window.Count("second"));
}

}  // namespace
}  // namespace rcterm::test
