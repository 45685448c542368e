#pragma once

#include <array>

namespace rcterm {

// An outer size of the main window (frame, caption, menu and status bar included), in pixels.
struct PresetSize {
    int height;
    int width;

    friend bool operator==(const PresetSize&, const PresetSize&) = default;
};

inline constexpr int kPresetCount = 5;

// The smallest outer size of the main window; smaller preset sizes are raised to it.
inline constexpr int kMinimumWindowWidth = 263;
inline constexpr int kMinimumWindowHeight = 146;

// The five factory sizes, preset 1 first: the fallback for unreadable settings and the sizes
// that Ctrl+F1 to Ctrl+F5 restore.
std::array<PresetSize, kPresetCount> FactoryPresets();

}  // namespace rcterm
