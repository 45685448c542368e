#pragma once

#include "keys/key_codes.h"

namespace rcterm {

// Where the held modifier key lives: the pressed state of the full keypad's DISPLAY, OPERATE,
// POWER and CAT buttons. The key commands ask it and release it after a combination.
class ModifierKeys {
  public:
    virtual ~ModifierKeys() = default;

    virtual Modifier Held() const = 0;
    // Clears the button's pressed state, then takes it out of its group.
    virtual void Release(Modifier modifier) = 0;
};

}  // namespace rcterm
