/*
 * Keeps the test's window-thread log: events guarded by a mutex and tagged with the thread role of
 * whoever recorded them, plus helpers that build expected logs.
 */
#include "threads/test_window_thread.h"

#include <algorithm>

namespace rcterm::test {

std::ostream& operator<<(std::ostream& out, const ThreadEvent& event) {
    return out << event.name << (event.onWindowThread ? " (window thread)" : " (worker)");
}

void TestWindowThread::Record(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        // The role comes from the dispatcher, so an event counts as on the window thread only when
        // it is recorded from the thread the dispatcher treats as such.
        events_.push_back({name, dispatcher_.IsWindowThread()});
    }
    // The queue is woken only after the lock is released, so a RunUntil woken by it can re-check a
    // condition that reads the log through Count or Events.
    dispatcher_.Queue()->Wake();
}

std::vector<ThreadEvent> TestWindowThread::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::size_t TestWindowThread::Count(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        events_.begin(), events_.end(), [&name](const ThreadEvent& e) { return e.name == name; }));
}

bool TestWindowThread::RunUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout) {
    // WaitUntil throws std::logic_error off the window thread, so only that thread may call this.
    return dispatcher_.WaitUntil(done, timeout);
}

namespace {

std::vector<ThreadEvent> Events(std::initializer_list<std::string> names, bool onWindowThread) {
    std::vector<ThreadEvent> events;
    for (const std::string& name : names) {
        events.push_back({name, onWindowThread});
    }
    return events;
}

}  // namespace

std::vector<ThreadEvent> OnWindow(std::initializer_list<std::string> names) {
    return Events(names, true);
}

std::vector<ThreadEvent> OnWorker(std::initializer_list<std::string> names) {
    return Events(names, false);
}

}  // namespace rcterm::test
