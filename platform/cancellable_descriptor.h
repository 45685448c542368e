#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "platform/wake_pipe.h"

namespace rcterm {

// An open device descriptor that calls on several threads share: every wait of a call also
// watches a cancel, and Close() ends the calls under way before it closes the descriptor.
class CancellableDescriptor {
  public:
    using Clock = std::chrono::steady_clock;

    enum class Wait { Ready, TimedOut, Cancelled, Failed };

    // Takes over fd. Throws std::runtime_error when no cancel pipe can be made (fd stays open).
    explicit CancellableDescriptor(int fd);
    ~CancellableDescriptor();  // closes
    CancellableDescriptor(const CancellableDescriptor&) = delete;
    CancellableDescriptor& operator=(const CancellableDescriptor&) = delete;

    // Lends the descriptor to one call; fd() is -1 when it is closed.
    class Lease {
      public:
        explicit Lease(CancellableDescriptor& owner);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        int fd() const { return fd_; }

      private:
        CancellableDescriptor& owner_;
        int fd_ = -1;
    };

    bool IsOpen() const;
    // Waits until fd is ready for events, the deadline passes or a cancel comes; a negative fd
    // waits for the deadline or the cancel only. A hang-up without data is Failed.
    Wait WaitReady(int fd, short events, Clock::time_point deadline) const;
    bool CancelRequested() const;
    // Waits until the bytes written to the tty fd have left the driver, the deadline passes or
    // a cancel comes; what is still queued then is dropped. Returns how many bytes were dropped.
    std::size_t DrainOutput(int fd, Clock::time_point deadline) const;
    // Every wait ends at once, now and later, until AllowTransfers().
    void CancelTransfers();
    void AllowTransfers();
    // Ends the calls under way, waits until none uses the descriptor and closes it: a call on
    // another thread never touches a descriptor number that the system has given out again.
    void Close();

  private:
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int fd_;
    int users_ = 0;
    WakePipe cancel_;
};

}  // namespace rcterm
