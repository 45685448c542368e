/*
 * Drives a FrontPanel with key codes and alarm changes and checks what it shows: the screen it
 * paints, its status byte of lamps, and the fields of its state. Every call passes an explicit
 * time point, because the tune lamps go dark after a while; tests start from kT0 and add offsets.
 * Screens are compared as plain byte vectors, and text is read back through rowText. The bytes
 * after the 320 character cells hold one attribute byte per column.
 */
#include "sim/front_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "raw_line.h"
#include "sim/panel_painter.h"

namespace rcterm::sim {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A fixed start time; the tests only add offsets to it.
const Clock::time_point kT0 = Clock::time_point{} + std::chrono::hours(1);

// Copies the painted screen into a vector so it can be compared and handed to rowText.
std::vector<std::uint8_t> screenOf(const FrontPanel& panel, Clock::time_point now) {
    const Screen s = panel.screen(now);
    return {s.begin(), s.end()};
}

// Ignores bits 1 and 2 and needs the rest to read 0xF8; standby's 0xFE gives 0xFE & 0xF9 = 0xF8,
// so it passes.
bool updateAllowed(std::uint8_t status) {
    return (status & 0xF9) == 0xF8;
}

TEST(FrontPanel, EveryKeyCodeChangesTheStandbyScreen) {
    // A fresh panel for each code, so every code is judged against the same standby screen.
    for (int code = 1; code <= 31; ++code) {
        if (code == 20 || code == 22 || code == 23) {
            continue;  // never sent
        }
        FrontPanel panel;
        const auto before = screenOf(panel, kT0);
        panel.press(static_cast<std::uint8_t>(code), kT0);
        EXPECT_NE(screenOf(panel, kT0), before) << "key code " << code;
    }
}

TEST(FrontPanel, StandbyLightsOnlyOnAndAllowsAnUpdate) {
    FrontPanel panel;
    EXPECT_EQ(panel.statusByte(kT0), 0xFE);
    EXPECT_TRUE(updateAllowed(panel.statusByte(kT0)));
    const std::string header = test::rowText(screenOf(panel, kT0), 0);
    EXPECT_NE(header.find("STANDBY"), std::string::npos);
}

struct LampCase {
    const char* name;
    std::vector<std::uint8_t> keys;
    int afterMs;
    std::uint8_t status;
};

class FrontPanelLamps : public testing::TestWithParam<LampCase> {};

TEST_P(FrontPanelLamps, StatusByteFollowsTheState) {
    const LampCase& c = GetParam();
    FrontPanel panel;
    for (const std::uint8_t key : c.keys) {
        panel.press(key, kT0);
    }
    // All keys are pressed at kT0, and the lamps are read afterMs later.
    const std::uint8_t status = panel.statusByte(kT0 + milliseconds(c.afterMs));
    EXPECT_EQ(status, c.status) << std::hex << int(status);
}

// Going by the case names, a lit lamp is a cleared bit: 0xFF is every lamp dark, and operate
// clears bit 4 of standby's 0xFE to give 0xEE. afterMs tests the timed lamps: the tune lamp is
// still lit at 1000 ms but dark by 1600 ms, and full tune is still lit at 2500 ms.
INSTANTIATE_TEST_SUITE_P(Keys, FrontPanelLamps,
                         testing::Values(LampCase{"operate_lights_op", {13}, 0, 0xEE},
                                         LampCase{"operate_twice_is_standby", {13, 13}, 0, 0xFE},
                                         LampCase{"set_menu_lights_set", {17}, 0, 0xDE},
                                         LampCase{"set_again_leaves_it", {17, 17}, 0, 0xFE},
                                         LampCase{"tune_lights_tune_for_a_moment", {9}, 1000, 0xBE},
                                         LampCase{"tune_lamp_goes_dark", {9}, 1600, 0xFE},
                                         LampCase{"tune_in_operate_transmits", {13, 9}, 100, 0xA6},
                                         LampCase{"full_tune_lasts_longer", {18}, 2500, 0xBE},
                                         LampCase{"off_darkens_every_lamp", {13, 17, 10}, 0, 0xFF},
                                         LampCase{
                                             "keys_do_nothing_while_off", {10, 13, 9}, 0, 0xFF}),
                         [](const testing::TestParamInfo<LampCase>& p) { return p.param.name; });

// With the alarm set, the status clears bit 7 and also drops the operate bit, giving 0x7E rather
// than 0x6E.
TEST(FrontPanel, AlarmLightsAlAndDropsOperate) {
    FrontPanel panel;
    panel.press(13, kT0);
    panel.setAlarm(true);
    EXPECT_EQ(panel.statusByte(kT0), 0x7E);
    panel.press(13, kT0);  // operate refused while the alarm stands
    EXPECT_EQ(panel.statusByte(kT0), 0x7E);
    panel.setAlarm(false);
    EXPECT_EQ(panel.statusByte(kT0), 0xFE);
}

TEST(FrontPanel, SetMenuIsNavigatedWithMinusAndPlus) {
    FrontPanel panel;
    panel.press(17, kT0);
    // Byte 320 + 10 is the attribute of column 10; its bit for a row is set when that menu line is
    // highlighted.
    const auto attributeOf = [&](int row) {
        const auto s = screenOf(panel, kT0);
        return (s[320 + 10] >> row) & 1;  // a column inside every menu line
    };
    EXPECT_EQ(attributeOf(2), 1);
    EXPECT_EQ(attributeOf(3), 0);
    // Key 16 moves the highlight from row 2 to row 3, key 15 moves it back, and a second key 17
    // closes the menu.
    panel.press(16, kT0);
    EXPECT_EQ(attributeOf(2), 0);
    EXPECT_EQ(attributeOf(3), 1);
    panel.press(15, kT0);
    EXPECT_EQ(attributeOf(2), 1);
    panel.press(17, kT0);
    EXPECT_EQ(panel.state().setMenu, false);
}

TEST(FrontPanel, BandAntennaAndInputStepThroughTheirRanges) {
    FrontPanel panel;
    // Eleven presses of key 3 starting from band 5 land on band 5 again, so stepping wraps around
    // the eleven bands.
    for (int i = 0; i < 11; ++i) {
        panel.press(3, kT0);
    }
    EXPECT_EQ(panel.state().band, 5U);  // eleven bands: back where it began
    panel.press(2, kT0);
    EXPECT_NE(test::rowText(screenOf(panel, kT0), 0).find("30m"), std::string::npos);
    // Four presses of key 4 leave the antenna at 1.
    for (int i = 0; i < 4; ++i) {
        panel.press(4, kT0);
    }
    EXPECT_EQ(panel.state().antenna, 1);
    panel.press(1, kT0);
    EXPECT_NE(test::rowText(screenOf(panel, kT0), 0).find("IN2"), std::string::npos);
}

TEST(FrontPanel, TunerValuesStepFineAndCoarseAndStayInRange) {
    FrontPanel panel;
    const std::size_t band = panel.state().band;
    // Tuner values are kept per band, so the test reads and checks the current band's entries.
    const int l = panel.state().tunerL[band];
    panel.press(6, kT0);
    EXPECT_EQ(panel.state().tunerL[band], l + 1);
    // Key 6 adds 1 and key 28 takes away 10, so l + 1 - 10 = l - 9.
    panel.press(28, kT0);
    EXPECT_EQ(panel.state().tunerL[band], l - 9);
    // Forty presses of key 24 pull C down to 0, and it holds there instead of going negative.
    for (int i = 0; i < 40; ++i) {
        panel.press(24, kT0);
    }
    EXPECT_EQ(panel.state().tunerC[band], 0);
}

TEST(FrontPanel, OnlineCodeShowsStandbyAgain) {
    FrontPanel panel;
    panel.press(13, kT0);
    panel.press(10, kT0);
    // showStandby brings the panel back from off to standby: lamps read 0xFE and the header reads
    // STANDBY.
    panel.showStandby();
    EXPECT_EQ(panel.statusByte(kT0), 0xFE);
    EXPECT_NE(test::rowText(screenOf(panel, kT0), 0).find("STANDBY"), std::string::npos);
}

TEST(FrontPanel, BarGraphUsesTheDisplaysSegments) {
    FrontPanel panel;
    panel.press(13, kT0);
    panel.press(9, kT0);  // tune carrier in operate shows forward power
    const auto s = screenOf(panel, kT0 + milliseconds(100));
    // Row 2 starts at cell 80 of the 40-column screen; the bar runs from column 3 to column 33.
    const std::size_t row = 2 * 40;
    EXPECT_EQ(s[row + 3], 0x85);   // filled left cap
    EXPECT_EQ(s[row + 4], 0x88);   // full segment
    EXPECT_EQ(s[row + 33], 0x84);  // empty right cap
}

}  // namespace
}  // namespace rcterm::sim
