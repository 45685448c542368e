#pragma once

#include <chrono>

namespace rcterm {

// The time a polling loop goes by and the short pauses it makes between polls; tests stand in
// for it to count the pauses instead of waiting them out.
class PauseClock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~PauseClock();
    virtual TimePoint Now() = 0;
    virtual void Pause(std::chrono::milliseconds duration) = 0;
};

// The steady clock and real sleeps.
PauseClock& SystemPauseClock();

}  // namespace rcterm
