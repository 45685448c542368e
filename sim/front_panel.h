#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "sim/panel_state.h"
#include "sim/reply_encoder.h"

namespace rcterm::sim {

// The amplifier's front panel: its state, how the keys change it, its screen and lamps.
class FrontPanel {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    FrontPanel();

    // Reacts to a key code 1 to 31; other codes, and every key while off, change nothing.
    void press(std::uint8_t keyCode, TimePoint now);
    // Code 0x65: on, standby, the main page, no menu.
    void showStandby();
    // Code 0x64: a firmware update is about to start.
    void announceUpdate();
    // Back from a firmware update: standby with a note that the update is done.
    void restartAfterUpdate(TimePoint now);
    // An alarm drops operate and lights AL until it is cleared.
    void setAlarm(bool on);

    // STATUS of the display reply: the lamp bits, active low.
    std::uint8_t statusByte(TimePoint now) const;
    Screen screen(TimePoint now) const;
    const PanelState& state() const { return state_; }

    // Lamp bits as lit (the complement of the status byte).
    static constexpr std::uint8_t kLampOn = 0x01;
    static constexpr std::uint8_t kLampTx = 0x08;  // lit together with kLampOp
    static constexpr std::uint8_t kLampOp = 0x10;
    static constexpr std::uint8_t kLampSet = 0x20;
    static constexpr std::uint8_t kLampTune = 0x40;
    static constexpr std::uint8_t kLampAlarm = 0x80;

  private:
    void showMessage(std::string text, TimePoint now);
    void tune(bool full, TimePoint now);
    void stepTuner(int& value, int step);
    void stepSelection(int step);

    PanelState state_;
};

}  // namespace rcterm::sim
