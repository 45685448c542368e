#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "threads/window_thread_dispatcher.h"

namespace rcterm::test {

// One thing a test saw happen, and whether it happened on the window thread.
struct ThreadEvent {
    std::string name;
    bool onWindowThread = false;

    bool operator==(const ThreadEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ThreadEvent& event);

// The test's own thread in the role of the window thread: owns the dispatcher and a log of
// events that any thread may add to.
class TestWindowThread {
  public:
    WindowThreadDispatcher& Dispatcher() { return dispatcher_; }

    // Logs name with the calling thread's role and wakes RunUntil.
    void Record(const std::string& name);

    std::vector<ThreadEvent> Events() const;
    std::size_t Count(const std::string& name) const;

    // Runs synchronised calls until done() holds; false once the (generous) time-out passed.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20));

  private:
    WindowThreadDispatcher dispatcher_;
    mutable std::mutex mutex_;
    std::vector<ThreadEvent> events_;
};

// Events expected in the log: names in order, each on the window thread or not.
std::vector<ThreadEvent> OnWindow(std::initializer_list<std::string> names);
std::vector<ThreadEvent> OnWorker(std::initializer_list<std::string> names);

}  // namespace rcterm::test
