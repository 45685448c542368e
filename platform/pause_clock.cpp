/*
 * Supplies the real PauseClock, with steady-clock time and a pause that actually sleeps;
 * SystemPauseClock returns one shared function-local instance.
 */
#include "platform/pause_clock.h"

#include <thread>

namespace rcterm {

PauseClock::~PauseClock() = default;

namespace {

class SteadyPauseClock final : public PauseClock {
  public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void Pause(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
};

}  // namespace

PauseClock& SystemPauseClock() {
    // Built on the first call; every later caller gets the same object.
    static SteadyPauseClock clock;
    return clock;
}

}  // namespace rcterm
