/*
 * Holds the simulated amplifier's front-panel state and the tables its index fields point into.
 * band, powerLevel, catInterface and catBaud are positions in kBandNames, kPowerLevelNames with
 * kPowerLevelWatts, kCatInterfaces and kCatBauds, so the defaults stand for 20m, MAX at 1000 W,
 * ICOM CI-V and 9600 baud.
 */
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>

namespace rcterm::sim {

inline constexpr std::array<std::string_view, 11> kBandNames = {
    "160m", "80m", "60m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m"};
inline constexpr std::array<std::string_view, 3> kPowerLevelNames = {"LOW", "MID", "MAX"};
// Parallel to kPowerLevelNames: the same index gives a level's name and its watts.
inline constexpr std::array<int, 3> kPowerLevelWatts = {250, 500, 1000};
inline constexpr std::array<std::string_view, 6> kCatInterfaces = {"OFF",     "ICOM CI-V", "YAESU",
                                                                   "KENWOOD", "ELECRAFT",  "FLEX"};
inline constexpr std::array<int, 8> kCatBauds = {1200,  2400,  4800,  9600,
                                                 19200, 38400, 57600, 115200};
inline constexpr int kPageCount = 3;   // meter, tuner, status
inline constexpr int kMenuItems = 7;   // the SET menu's entries, EXIT last
inline constexpr int kTunerMax = 255;  // L and C steps

// Everything the simulated front panel shows or lights.
struct PanelState {
    using TimePoint = std::chrono::steady_clock::time_point;

    bool on = true;
    bool operate = false;
    bool alarm = false;
    std::size_t band = 5;
    int antenna = 1;
    int input = 1;
    bool autoInput = false;
    std::size_t powerLevel = 2;
    // One entry per band, indexed like band, so each band keeps its own L and C setting; tunerC
    // below matches it.
    std::array<int, kBandNames.size()> tunerL = {};
    std::array<int, kBandNames.size()> tunerC = {};
    int page = 0;
    bool setMenu = false;
    int menuItem = 0;
    bool catPage = false;
    std::size_t catInterface = 1;
    std::size_t catBaud = 3;
    int catAddress = 0x5E;
    int backlight = 5;
    TimePoint tuneUntil{};
    bool fullTune = false;
    bool updateAhead = false;
    std::string message;
    TimePoint messageUntil{};
};

}  // namespace rcterm::sim
