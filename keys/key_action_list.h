#pragma once

#include <array>
#include <cstddef>

#include "keys/key_codes.h"

class QAction;

namespace rcterm {

// The eighteen front-panel key actions in the order of KeyAction. The window that owns them
// hands this list to the keypads, whose buttons execute them.
using KeyActionList = std::array<QAction*, kKeyActionCount>;

inline QAction* KeyOf(const KeyActionList& list, KeyAction key) {
    return list[static_cast<std::size_t>(key)];
}

}  // namespace rcterm
