/*
 * paintPanel draws a PanelState on a ScreenCanvas and returns its bytes. An off panel gets just
 * two centred lines. Otherwise it draws the header, then one page chosen in this order: set menu,
 * CAT page, page number. The message row and footer come last. The meter readings are made up from
 * the state: power and current show only while transmitting, and SWR grows as L and C move from
 * 128. stampPollCount writes over an existing screen, and paintBootLoader draws the update screen
 * by itself.
 */
#include "sim/panel_painter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/screen_canvas.h"

namespace rcterm::sim {

namespace {

using TimePoint = std::chrono::steady_clock::time_point;

constexpr int kMessageRow = 6;
constexpr int kFooterRow = 7;
constexpr int kTuneCarrierWatts = 50;
constexpr int kTemperature = 32;

// One screen line from a printf pattern; the patterns are this file's own literals.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    // Twice the screen width plus the terminator; snprintf cuts longer output to fit the buffer.
    char line[ScreenCanvas::kColumns * 2 + 1] = {};
    std::snprintf(line, sizeof line, pattern, args...);
    return line;
}

bool tuning(const PanelState& s, TimePoint now) {
    return now < s.tuneUntil;
}

bool transmitting(const PanelState& s, TimePoint now) {
    return s.operate && tuning(s, now);
}

const char* bandName(const PanelState& s) {
    return kBandNames[s.band].data();
}

double swr(const PanelState& s, TimePoint now) {
    if (tuning(s, now)) {
        // A tune in progress always reads 1.8, whatever the stored L and C.
        return 1.8;
    }
    // A match far from the band's stored values reads worse, so L and C steps show.
    const int offset = std::abs(s.tunerL[s.band] - 128) + std::abs(s.tunerC[s.band] - 128);
    // Example: L 197, C 170 gives 69 + 42 = 111, so 1.0 + 111 / 256 ≈ 1.43.
    return 1.0 + offset / 256.0;
}

void paintHeader(ScreenCanvas& canvas, const PanelState& s) {
    const char* mode = s.alarm ? "ALARM" : (s.operate ? "OPERATE" : "STANDBY");
    canvas.text(0, 0, format(" %-8s", mode));
    // Nine columns cover the leading space and the eight-wide mode field.
    canvas.invert(0, 0, 9);
    canvas.text(
        0, 11,
        format("%-4s  ANT%d  IN%d%s", bandName(s), s.antenna, s.input, s.autoInput ? "A" : ""));
    canvas.text(
        0, 30,
        format("%s %4dW", kPowerLevelNames[s.powerLevel].data(), kPowerLevelWatts[s.powerLevel]));
}

void paintFooter(ScreenCanvas& canvas, const PanelState& s, TimePoint now) {
    static constexpr const char* kPageNames[kPageCount] = {"METER", "TUNER", "STATUS"};
    canvas.text(kFooterRow, 0, format(" %-6s", kPageNames[s.page]));
    canvas.invert(kFooterRow, 0, 8);
    const double amps = transmitting(s, now) ? 4.5 : 0.0;
    canvas.text(kFooterRow, 10,
                format("%2dC  48.0V  %4.1fA  BL%d", kTemperature, amps, s.backlight));
}

void paintMeterPage(ScreenCanvas& canvas, const PanelState& s, TimePoint now) {
    const int watts = transmitting(s, now) ? kTuneCarrierWatts : 0;
    const int full = kPowerLevelWatts[s.powerLevel];
    canvas.text(2, 0, "PO");
    canvas.bar(2, 3, 31, static_cast<double>(watts) / full);
    canvas.text(2, 35, format("%4dW", watts));
    const double ratio = swr(s, now);
    canvas.text(3, 0, "SWR");
    // SWR 1.0 to 3.0 fills the bar from 0 to 1, so 1.43 fills about 0.22.
    canvas.bar(3, 3, 31, (ratio - 1.0) / 2.0);
    canvas.text(3, 35, format("%4.1f", ratio));
    canvas.text(5, 0, format("L %3d   C %3d", s.tunerL[s.band], s.tunerC[s.band]));
    canvas.text(5, 25, tuning(s, now) ? "" : "TUNER READY");
}

void paintTunerPage(ScreenCanvas& canvas, const PanelState& s, TimePoint now) {
    canvas.text(1, 0, format("TUNER MEMORY  %s  ANT%d", bandName(s), s.antenna));
    canvas.text(2, 0, "L");
    canvas.bar(2, 2, 32, static_cast<double>(s.tunerL[s.band]) / kTunerMax);
    canvas.text(2, 36, format("%3d", s.tunerL[s.band]));
    canvas.text(3, 0, "C");
    canvas.bar(3, 2, 32, static_cast<double>(s.tunerC[s.band]) / kTunerMax);
    canvas.text(3, 36, format("%3d", s.tunerC[s.band]));
    canvas.text(4, 0, format("SWR %.1f", swr(s, now)));
}

void paintStatusPage(ScreenCanvas& canvas, const PanelState& s, TimePoint now) {
    canvas.text(1, 0, format("TEMPERATURE       %3d C", kTemperature));
    canvas.text(2, 0, "HV SUPPLY        48.0 V");
    canvas.text(3, 0, format("DRAIN CURRENT    %4.1f A", transmitting(s, now) ? 4.5 : 0.0));
    canvas.text(4, 0, format("FAN              %s", transmitting(s, now) ? "HIGH" : "LOW"));
    canvas.text(5, 0, "OPERATING TIME   1234 H");
}

void paintSetMenu(ScreenCanvas& canvas, const PanelState& s) {
    const std::string items[kMenuItems] = {
        "TUNER MODE      AUTO",
        "BEEP            ON",
        format("BACKLIGHT       %d", s.backlight),
        format("CAT             %s", kCatInterfaces[s.catInterface].data()),
        format("ANTENNA MAP     %s ANT%d", bandName(s), s.antenna),
        "FAN             AUTO",
        "EXIT",
    };
    canvas.text(1, 0, " SET MENU ");
    canvas.invert(1, 0, 10);
    canvas.text(1, 16, "-/+ SELECT  SET EXIT");
    constexpr int kVisible = 5;
    // The window of five scrolls only when the selection goes past the fifth item. With seven
    // items, items 0 to 4 show from 0, item 5 shows from 1, and item 6 shows from 2, the largest
    // start.
    const int first = std::clamp(s.menuItem - (kVisible - 1), 0, kMenuItems - kVisible);
    for (int i = 0; i < kVisible; ++i) {
        const int item = first + i;
        const int row = 2 + i;
        canvas.text(row, 2, items[item]);
        if (item == s.menuItem) {
            // The selected row gets a marker symbol in column 0 and inverted text.
            canvas.symbol(row, 0, 0x9C);
            canvas.invert(row, 2, 36);
        }
    }
}

void paintCatPage(ScreenCanvas& canvas, const PanelState& s) {
    canvas.text(1, 0, " CAT SETTINGS ");
    canvas.invert(1, 0, 14);
    canvas.text(2, 0, "INTERFACE");
    canvas.text(2, 12, kCatInterfaces[s.catInterface]);
    canvas.invert(2, 12, static_cast<int>(kCatInterfaces[s.catInterface].size()));
    canvas.text(3, 0, format("BAUD RATE   %d", kCatBauds[s.catBaud]));
    canvas.text(4, 0, format("ADDRESS     %02XH", s.catAddress));
    canvas.text(5, 0, "-/+ INTERFACE   CAT+L BAUD   CAT+C ADDR");
}

void paintMessage(ScreenCanvas& canvas, const PanelState& s, TimePoint now) {
    // The update notice wins over the tuning text, and the tuning text wins over a timed message.
    if (s.updateAhead) {
        canvas.centred(kMessageRow, "FIRMWARE UPDATE REQUESTED");
    } else if (tuning(s, now)) {
        canvas.centred(kMessageRow, s.fullTune ? "FULL TUNE IN PROGRESS" : "TUNING...");
        canvas.invert(kMessageRow, 0, ScreenCanvas::kColumns);
    } else if (now < s.messageUntil) {
        canvas.centred(kMessageRow, s.message);
    }
}

}  // namespace

Screen paintPanel(const PanelState& s, TimePoint now) {
    ScreenCanvas canvas;
    // An off panel has no header, page or footer.
    if (!s.on) {
        canvas.centred(3, "AMPLIFIER OFF");
        canvas.centred(4, "PRESS ON");
        return canvas.bytes();
    }
    paintHeader(canvas, s);
    if (s.setMenu) {
        paintSetMenu(canvas, s);
    } else if (s.catPage) {
        paintCatPage(canvas, s);
    } else if (s.page == 0) {
        paintMeterPage(canvas, s, now);
    } else if (s.page == 1) {
        paintTunerPage(canvas, s, now);
    } else {
        paintStatusPage(canvas, s, now);
    }
    // The message row and footer are drawn after the page, so they write over anything the page
    // put on those rows.
    paintMessage(canvas, s, now);
    paintFooter(canvas, s, now);
    return canvas.bytes();
}

Screen stampPollCount(const Screen& screen, std::size_t polls) {
    ScreenCanvas canvas(screen);
    const std::string count = format("POLL %zu", polls);
    // The count is right-aligned on row 1: "POLL 12" is 7 characters and starts at kColumns - 7.
    canvas.text(1, ScreenCanvas::kColumns - static_cast<int>(count.size()), count);
    return canvas.bytes();
}

Screen paintBootLoader(std::size_t blocksReceived) {
    ScreenCanvas canvas;
    canvas.centred(1, " BOOT LOADER ");
    canvas.invert(1, 13, 13);
    canvas.centred(3, "FIRMWARE UPDATE IN PROGRESS");
    canvas.centred(4, format("BLOCKS RECEIVED: %zu", blocksReceived));
    return canvas.bytes();
}

}  // namespace rcterm::sim
