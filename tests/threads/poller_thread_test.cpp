#include "threads/poller_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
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

    // Callbacks that log their own names.
    PollerCallbacks Logged() {
        return {.poll = Log("poll"),
                .updateDisplay = Log("updateDisplay"),
                .checkLink = Log("checkLink")};
    }

    TestWindowThread window;
};

TEST_F(ExecThreadTest, EachCycleRunsPollThenUpdateDisplayThenCheckLinkOnTheWindowThread) {
    PollerHandle poller = TExecThread::Start(Logged(), kInterval, window.Dispatcher());
    ASSERT_TRUE(window.RunUntil([&] { return window.Count("checkLink") >= 2; }));
    StopPoller(poller, window.Dispatcher());
    EXPECT_FALSE(poller);

    // A stop never cuts a cycle short, so the log holds whole cycles only.
    const std::vector<ThreadEvent> events = window.Events();
    ASSERT_GE(events.size(), 6u);
    ASSERT_EQ(events.size() % 3, 0u);
    const std::vector<ThreadEvent> cycle{
        {"poll", false}, {"updateDisplay", true}, {"checkLink", true}};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i], cycle[i % 3]) << "event " << i;
    }
}

TEST_F(ExecThreadTest, EmptyCallbacksAreSkippedAndTheCyclesGoOn) {
    struct Case {
        bool poll, updateDisplay, checkLink;
    };
    const Case cases[] = {{true, false, true},  {true, true, false},  {false, true, true},
                          {true, false, false}, {false, false, true}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "poll " << c.poll << " updateDisplay "
                                          << c.updateDisplay << " checkLink " << c.checkLink);
        TestWindowThread local;
        const auto log = [&local](const std::string& name) -> ThreadCallback {
            return [&local, name](WorkerThread&) { local.Record(name); };
        };
        std::vector<ThreadEvent> cycle;
        if (c.poll) {
            cycle.push_back({"poll", false});
        }
        if (c.updateDisplay) {
            cycle.push_back({"updateDisplay", true});
        }
        if (c.checkLink) {
            cycle.push_back({"checkLink", true});
        }
        PollerHandle poller =
            TExecThread::Start({.poll = c.poll ? log("poll") : nullptr,
                                .updateDisplay = c.updateDisplay ? log("updateDisplay") : nullptr,
                                .checkLink = c.checkLink ? log("checkLink") : nullptr},
                               kInterval, local.Dispatcher());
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
        PollerHandle poller;
        std::size_t cycles = 0;  // window thread only
        const auto updateDisplay = [&](WorkerThread&) {
            ++cycles;
            if (cycles == 2 || cycles == 4) {
                poller.Suspend();
            }
        };
        const auto checkLink = [&](WorkerThread&) { local.Record("checkLink"); };
        const auto poll = [&](WorkerThread&) { local.Record("poll"); };
        // The callbacks run on the window thread only, after this assignment.
        poller = TExecThread::Start(
            {.poll = poll, .updateDisplay = updateDisplay, .checkLink = checkLink}, kInterval,
            local.Dispatcher());

        ASSERT_TRUE(local.RunUntil([&] { return cycles == 2; }));
        EXPECT_TRUE(poller.Suspended());
        // A negative check: a running poller does hundreds of cycles in this time.
        EXPECT_FALSE(local.RunUntil([&] { return local.Count("poll") > 2; }, milliseconds(300)));
        EXPECT_EQ(local.Count("checkLink"), 2u) << "the suspending cycle finishes";

        poller.Resume();
        EXPECT_FALSE(poller.Suspended());
        ASSERT_TRUE(local.RunUntil([&] { return cycles == 4; }));
        EXPECT_FALSE(local.RunUntil([&] { return local.Count("poll") > 4; }, milliseconds(100)));

        const PollerHandle kept = poller;
        if (stopBy == StopBy::StopPoller) {
            StopPoller(poller, local.Dispatcher());
        } else {
            // A termination request alone must not leave a suspended thread parked for ever.
            poller.Terminate();
            poller.Reset();
            ASSERT_TRUE(local.RunUntil([&] { return kept.Done(); }));
        }
        EXPECT_TRUE(kept.Done());
        EXPECT_EQ(local.Count("poll"), 4u);
        EXPECT_EQ(local.Count("checkLink"), 4u);
    }
}

// A poller started while the picture is frozen: not one cycle may run before it is resumed.
TEST_F(ExecThreadTest, StartedSuspendedRunsNoCycleUntilResumed) {
    PollerHandle poller =
        TExecThread::Start(Logged(), kInterval, window.Dispatcher(), StartMode::Suspended);
    EXPECT_TRUE(poller.Suspended());
    EXPECT_FALSE(window.RunUntil([&] { return window.Count("poll") > 0; }, milliseconds(300)));

    poller.Resume();
    ASSERT_TRUE(window.RunUntil([&] { return window.Count("checkLink") >= 1; }));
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
    PollerHandle poller = TExecThread::Start(Logged(), kInterval, window.Dispatcher());
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return queued; }));
    }
    EXPECT_EQ(window.Count("updateDisplay"), 0u) << "the poller waits for the window thread";

    StopPoller(poller, window.Dispatcher());
    EXPECT_EQ(window.Events(), (std::vector<ThreadEvent>{
                                   {"poll", false}, {"updateDisplay", true}, {"checkLink", true}}));
}

// The way a link failure ends the connection: the poll leaves its message, checkLink copies it
// and asks the poller to end without waiting, from inside the poller's own call.
TEST_F(ExecThreadTest, TerminationFromItsOwnCheckLinkEndsItAfterThatCycle) {
    PollerHandle poller;
    std::vector<std::string> copiedTexts;
    std::size_t cycles = 0;
    const auto poll = [&](WorkerThread& sender) {
        auto& self = dynamic_cast<TExecThread&>(sender);
        self.SetErrorText("LINK FAILED " + std::to_string(window.Count("poll")));
        window.Record("poll");
    };
    const auto checkLink = [&](WorkerThread& sender) {
        if (++cycles == 2) {
            copiedTexts.push_back(dynamic_cast<TExecThread&>(sender).ErrorText());
            sender.Terminate();
        }
    };
    poller =
        TExecThread::Start({.poll = poll, .checkLink = checkLink}, kInterval, window.Dispatcher());

    ASSERT_TRUE(window.RunUntil([&] { return poller.Done(); }));
    EXPECT_EQ(cycles, 2u);
    EXPECT_EQ(window.Count("poll"), 2u);
    EXPECT_EQ(copiedTexts, std::vector<std::string>{"LINK FAILED 1"});
    EXPECT_EQ(poller.Error(), nullptr);
}

// The poller then ends by itself; the exception is kept rather than ending the process.
TEST_F(ExecThreadTest, AnExceptionInACallbackReachesThePollerAndEndsIt) {
    const auto updateDisplay = [](WorkerThread&) { throw std::runtime_error("display failed"); };
    const PollerHandle poller = TExecThread::Start(
        {.poll = Log("poll"), .updateDisplay = updateDisplay, .checkLink = Log("checkLink")},
        kInterval, window.Dispatcher());

    ASSERT_TRUE(window.RunUntil([&] { return poller.Done(); }));
    EXPECT_EQ(window.Events(), OnWorker({"poll"}));
    ASSERT_NE(poller.Error(), nullptr);
    try {
        std::rethrow_exception(poller.Error());
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "display failed");
    }
}

// A poller that ended by itself has freed its object; what its creator holds must stay usable,
// since Freeze or Disconnect may come at any moment after. A use of freed memory shows in ASan.
TEST_F(ExecThreadTest, TheHandleStaysUsableAfterThePollerHasFreedItself) {
    const auto checkLink = [](WorkerThread& sender) { sender.Terminate(); };
    PollerHandle poller = TExecThread::Start({.poll = Log("poll"), .checkLink = checkLink},
                                             kInterval, window.Dispatcher());
    ASSERT_TRUE(window.RunUntil([&] { return poller.Done(); }));

    poller.Suspend();
    EXPECT_TRUE(poller.Suspended());
    poller.Resume();
    EXPECT_FALSE(poller.Suspended());
    poller.Terminate();
    const PollerHandle kept = poller;
    StopPoller(poller, window.Dispatcher());
    EXPECT_FALSE(poller);
    EXPECT_TRUE(kept.Done());
    EXPECT_EQ(kept.Error(), nullptr);
    EXPECT_EQ(window.Count("poll"), 1u);
}

TEST_F(ExecThreadTest, StopPollerWithoutAPollerDoesNothing) {
    PollerHandle poller;
    StopPoller(poller, window.Dispatcher());
    EXPECT_FALSE(poller);
}

// A one-shot task may stop the poller from its own thread; the window thread keeps serving the
// poller's calls meanwhile.
TEST_F(ExecThreadTest, StopPollerFromAWorkerThreadWaitsWhileTheWindowThreadServes) {
    PollerHandle poller = TExecThread::Start(Logged(), kInterval, window.Dispatcher());
    ASSERT_TRUE(window.RunUntil([&] { return window.Count("checkLink") >= 1; }));

    const auto stopper = [&](WorkerThread&) {
        StopPoller(poller, window.Dispatcher());
        window.Record("stopped");
    };
    const WorkerHandle task = TFW_UpdateThread::Start(nullptr, stopper, window.Dispatcher());

    ASSERT_TRUE(window.RunUntil([&] { return task.Done(); }));
    EXPECT_FALSE(poller);
    const std::vector<ThreadEvent> events = window.Events();
    EXPECT_EQ(events.back(), (ThreadEvent{"stopped", false}));
    EXPECT_EQ(window.Count("poll"), window.Count("checkLink"));
}

}  // namespace
}  // namespace rcterm::test
