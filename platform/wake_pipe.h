#pragma once

#include "threads/wake_signal.h"

namespace rcterm {

// The wake-up as a self-pipe: any thread may Signal(), and ReadFd() stays readable until Clear().
// Whoever waits in poll() watches it beside its own descriptors, e.g. a serial port's calls for a
// cancel.
class WakePipe final : public WakeSignal {
  public:
    WakePipe();  // throws std::runtime_error when no pipe can be made
    ~WakePipe() override;
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    int ReadFd() const { return readFd_; }
    void Signal() override;
    void Clear() override;

  private:
    int readFd_ = -1;
    int writeFd_ = -1;
};

}  // namespace rcterm
