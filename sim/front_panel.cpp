/*
 * FrontPanel keeps one PanelState and changes it only through press and the standby, update and
 * alarm calls. screen hands that state to paintPanel, and statusByte folds it into lamp bits. Time
 * comes in only as a now argument: tune and showMessage store end times, and the readers compare
 * now against them, so no timer is needed. Each band keeps its own L and C. The constructor seeds
 * them with the antenna-1 values, and a tune overwrites the current band's pair for the current
 * antenna.
 */
#include "sim/front_panel.h"

#include <algorithm>
#include <utility>

#include "sim/command_codes.h"
#include "sim/panel_painter.h"

namespace rcterm::sim {

namespace {

constexpr std::chrono::milliseconds kTuneTime{1500};
constexpr std::chrono::milliseconds kFullTuneTime{3000};
constexpr std::chrono::milliseconds kMessageTime{2000};
constexpr int kCoarseStep = 10;
constexpr int kAntennaCount = 4;
constexpr int kBacklightLevels = 8;
constexpr int kCatAddressMax = 0x7F;

template <typename T>
T wrapped(T value, int step, std::size_t count) {
    // The arithmetic is done in long so that a negative step is not turned unsigned by the size_t
    // count.
    const auto n = static_cast<long>(count);
    // The second + n brings a negative remainder back into range: value 0, step -1, count 4 gives
    // ((-1) % 4 + 4) % 4 = 3, so stepping down from the first entry lands on the last.
    return static_cast<T>(((static_cast<long>(value) + step) % n + n) % n);
}

// The L and C values a tune settles on: smaller coils and capacitors on the higher bands.
int tunedL(std::size_t band, int antenna) {
    // Worked example: band 2, antenna 1 gives 230 - 36 + 3 = 197. The clamp keeps high band
    // numbers from going below 0.
    return std::clamp(230 - static_cast<int>(band) * 18 + antenna * 3, 0, kTunerMax);
}

int tunedC(std::size_t band, int antenna) {
    return std::clamp(200 - static_cast<int>(band) * 15 + antenna * 5, 0, kTunerMax);
}

}  // namespace

FrontPanel::FrontPanel() {
    for (std::size_t band = 0; band < kBandNames.size(); ++band) {
        state_.tunerL[band] = tunedL(band, 1);
        state_.tunerC[band] = tunedC(band, 1);
    }
}

void FrontPanel::showMessage(std::string text, TimePoint now) {
    state_.message = std::move(text);
    state_.messageUntil = now + kMessageTime;
}

void FrontPanel::tune(bool full, TimePoint now) {
    // The TUNE lamp in statusByte and the tuning text in paintPanel both last while now is before
    // tuneUntil.
    state_.tuneUntil = now + (full ? kFullTuneTime : kTuneTime);
    state_.fullTune = full;
    state_.tunerL[state_.band] = tunedL(state_.band, state_.antenna);
    state_.tunerC[state_.band] = tunedC(state_.band, state_.antenna);
    // The message starts counting from tuneUntil, not now. A quick tune at t shows the tuning text
    // until t+1.5 s, then TUNE COMPLETE until t+3.5 s.
    showMessage("TUNE COMPLETE", state_.tuneUntil);
}

void FrontPanel::stepTuner(int& value, int step) {
    value = std::clamp(value + step, 0, kTunerMax);
}

void FrontPanel::stepSelection(int step) {
    if (state_.setMenu) {
        // The menu stops at its first and last items, while the CAT interface and the page wrap
        // around.
        state_.menuItem = std::clamp(state_.menuItem + step, 0, kMenuItems - 1);
    } else if (state_.catPage) {
        state_.catInterface = wrapped(state_.catInterface, step, kCatInterfaces.size());
    } else {
        state_.page = wrapped(state_.page, step, kPageCount);
    }
}

void FrontPanel::press(std::uint8_t keyCode, TimePoint now) {
    // No key turns the panel on; only showStandby or restartAfterUpdate set on again.
    if (!state_.on) {
        return;
    }
    PanelState& s = state_;
    // l and c are bound to the band selected before the switch. The band keys change s.band but
    // never touch l or c in the same press.
    int& l = s.tunerL[s.band];
    int& c = s.tunerC[s.band];
    switch (keyCode) {
        case key::kInput:
            s.input = s.input == 1 ? 2 : 1;
            break;
        case key::kBandMinus:
            s.band = wrapped(s.band, -1, kBandNames.size());
            break;
        case key::kBandPlus:
            s.band = wrapped(s.band, 1, kBandNames.size());
            break;
        case key::kAnt:
            // Cycles 1 to 4: antenna 4 gives 4 % 4 + 1 = 1.
            s.antenna = s.antenna % kAntennaCount + 1;
            break;
        case key::kLMinus:
            stepTuner(l, -1);
            break;
        case key::kLPlus:
            stepTuner(l, 1);
            break;
        case key::kCMinus:
            stepTuner(c, -1);
            break;
        case key::kCPlus:
            stepTuner(c, 1);
            break;
        case key::kTune:
            tune(false, now);
            break;
        case key::kOff:
            s.on = false;
            s.operate = false;
            s.setMenu = false;
            s.catPage = false;
            // Resetting tuneUntil to the epoch puts any running tune in the past, so the TUNE lamp
            // and tuning text stop at once.
            s.tuneUntil = {};
            break;
        case key::kPower:
            s.powerLevel = wrapped(s.powerLevel, 1, kPowerLevelNames.size());
            break;
        case key::kDisplay:
            s.catPage = false;
            s.page = wrapped(s.page, 1, kPageCount);
            break;
        case key::kOperate:
            // A press can always turn operate off, but it turns operate on only while no alarm is
            // set.
            s.operate = !s.operate && !s.alarm;
            break;
        case key::kCat:
            s.catPage = !s.catPage;
            break;
        case key::kMinus:
            stepSelection(-1);
            break;
        case key::kPlus:
            stepSelection(1);
            break;
        case key::kSet:
            s.setMenu = !s.setMenu;
            s.menuItem = 0;
            break;
        case key::kOperateTune:
            tune(true, now);
            break;
        case key::kDisplayInput:
            s.autoInput = !s.autoInput;
            showMessage(s.autoInput ? "INPUT FOLLOWS CAT" : "INPUT MANUAL", now);
            break;
        case key::kDisplayCPlus:
            // Cycles 1 to 8: level 8 goes back to 1.
            s.backlight = s.backlight % kBacklightLevels + 1;
            showMessage("BACKLIGHT " + std::to_string(s.backlight), now);
            break;
        case key::kPowerCMinus:
            stepTuner(c, -kCoarseStep);
            break;
        case key::kPowerCPlus:
            stepTuner(c, kCoarseStep);
            break;
        case key::kPowerLMinus:
            stepTuner(l, -kCoarseStep);
            break;
        case key::kPowerLPlus:
            stepTuner(l, kCoarseStep);
            break;
        case key::kCatCMinus:
        case key::kCatCPlus:
            s.catPage = true;
            // The address stops at 0 and 0x7F, while the baud index below wraps.
            s.catAddress =
                std::clamp(s.catAddress + (keyCode == key::kCatCPlus ? 1 : -1), 0, kCatAddressMax);
            break;
        case key::kCatLMinus:
        case key::kCatLPlus:
            s.catPage = true;
            s.catBaud = wrapped(s.catBaud, keyCode == key::kCatLPlus ? 1 : -1, kCatBauds.size());
            break;
        default:
            break;
    }
}

void FrontPanel::showStandby() {
    state_.on = true;
    state_.operate = false;
    state_.setMenu = false;
    state_.catPage = false;
    state_.page = 0;
    state_.updateAhead = false;
    state_.message.clear();
    state_.messageUntil = {};
}

void FrontPanel::announceUpdate() {
    state_.updateAhead = true;
}

void FrontPanel::restartAfterUpdate(TimePoint now) {
    // showStandby clears the message, so the note must be set after it.
    showStandby();
    showMessage("FIRMWARE UPDATED", now);
}

void FrontPanel::setAlarm(bool on) {
    state_.alarm = on;
    if (on) {
        // Clearing the alarm leaves operate off; it takes an operate press to return.
        state_.operate = false;
    }
}

std::uint8_t FrontPanel::statusByte(TimePoint now) const {
    const PanelState& s = state_;
    std::uint8_t lamps = 0;
    if (s.on) {
        lamps |= kLampOn;
        if (s.operate) {
            lamps |= kLampOp;
        }
        if (now < s.tuneUntil) {
            lamps |= kLampTune;
            // Tuning in operate keys the carrier: OP and TX together.
            if (s.operate) {
                lamps |= kLampTx;
            }
        }
        if (s.setMenu) {
            lamps |= kLampSet;
        }
        if (s.alarm) {
            lamps |= kLampAlarm;
        }
    }
    // Inverted because the lamps are active low: on and operate lit gives 0x11, sent as 0xEE.
    return static_cast<std::uint8_t>(~lamps);
}

Screen FrontPanel::screen(TimePoint now) const {
    return paintPanel(state_, now);
}

}  // namespace rcterm::sim
