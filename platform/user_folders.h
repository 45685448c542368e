#pragma once

#include <string>

namespace rcterm {

// The user's home folder: $HOME, else the password database's entry, else "/".
std::string HomeFolder();

// The folder of the programs' state (the event logs): $XDG_STATE_HOME/Dravik, or
// ~/.local/state/Dravik.
std::string DravikStateFolder();

}  // namespace rcterm
