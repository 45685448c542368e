/*
 * Lists the five factory outer window sizes, each pair giving height first, then width.
 */
#include "display/display_presets.h"

namespace rcterm {

std::array<PresetSize, kPresetCount> FactoryPresets() {
    return {{
        {137, 259},
        {216, 508},
        {283, 752},
        {351, 1000},
        {488, 1424},
    }};
}

}  // namespace rcterm
