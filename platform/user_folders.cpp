#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace rcterm {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

std::string DravikStateFolder() {
    // A relative XDG_STATE_HOME is invalid by the base-directory rules and is ignored.
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string base =
        (state != nullptr && state[0] == '/') ? std::string(state) : HomeFolder() + "/.local/state";
    return base + "/Dravik";
}

}  // namespace rcterm
