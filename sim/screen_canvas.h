#pragma once

#include <cstdint>
#include <string_view>

#include "sim/reply_encoder.h"

namespace rcterm::sim {

// Draws text, symbols, bar graphs and inverse cells into an 8 x 40 screen payload.
class ScreenCanvas {
  public:
    static constexpr int kRows = 8;
    static constexpr int kColumns = 40;

    ScreenCanvas() = default;
    // Draws over a screen that holds something already.
    explicit ScreenCanvas(const Screen& screen);

    // Writes ASCII text from (row, column); what falls off the screen is clipped.
    void text(int row, int column, std::string_view ascii);
    // Writes text centred on the row.
    void centred(int row, std::string_view ascii);
    // Writes one graphic code (0x80 and up) as it is.
    void symbol(int row, int column, std::uint8_t code);
    // Shows width cells from (row, column) in inverse video.
    void invert(int row, int column, int width);
    // A bar graph of width cells, end caps included, filled to fraction in half-cell steps.
    void bar(int row, int column, int width, double fraction);

    const Screen& bytes() const { return screen_; }

  private:
    bool inside(int row, int column) const;

    Screen screen_{};
};

}  // namespace rcterm::sim
