#pragma once

namespace rcterm {

// A wake-up for whoever waits on another thread: any thread may Signal(); it stays set until
// the waiting side clears it. The platform decides what is behind it (a pipe, an event).
class WakeSignal {
  public:
    virtual ~WakeSignal() = default;

    virtual void Signal() = 0;
    virtual void Clear() = 0;
};

}  // namespace rcterm
