#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace rcterm {

// Calls that worker threads hand to one owner thread and wait for; shared by the owner's
// dispatcher and every worker bound to it, so a worker never outlives what it waits on.
class SyncCallQueue {
  public:
    explicit SyncCallQueue(std::thread::id owner);

    SyncCallQueue(const SyncCallQueue&) = delete;
    SyncCallQueue& operator=(const SyncCallQueue&) = delete;

    bool IsOwnerThread() const;

    // Runs call on the owner thread and returns when it has run; an exception it throws is
    // thrown again here. On the owner thread the call runs at once.
    void Synchronize(const std::function<void()>& call);

    // Owner thread only: runs the calls queued so far, oldest first; returns how many ran.
    std::size_t RunPending();

    // Owner thread only: runs queued calls until done() holds or the deadline passes; done() is
    // tested again after each call and after each Wake(). Returns done().
    bool WaitUntil(const std::function<bool()>& done,
                   std::chrono::steady_clock::time_point deadline =
                       std::chrono::steady_clock::time_point::max());

    // Makes a WaitUntil in progress test its condition again; callable from any thread.
    void Wake();

    // Called on the queuing thread each time a call is queued, so that an event loop can post
    // itself a reminder to run RunPending. Must not block on the owner thread.
    void SetWakeHook(std::function<void()> hook);

    // Refuses further calls: queued and later ones fail in their workers with an exception.
    void Close();

  private:
    struct PendingCall {
        const std::function<void()>* call = nullptr;
        std::exception_ptr error;
        bool done = false;
    };

    void RunOne(PendingCall& pending);
    void CallWakeHook();
    void RequireOwnerThread(const char* operation) const;

    const std::thread::id owner_;

    std::mutex mutex_;
    std::condition_variable ownerCv_;  // new call queued, or Wake()
    std::condition_variable doneCv_;   // a queued call has run (or was refused)
    std::deque<PendingCall*> pending_;
    std::uint64_t wakes_ = 0;  // lets WaitUntil test its condition without holding mutex_
    bool closed_ = false;

    // Separate from mutex_ so that a hook can never lock against the queue.
    std::mutex hookMutex_;
    std::function<void()> wakeHook_;
};

}  // namespace rcterm
