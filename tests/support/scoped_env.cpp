/*
 * Swaps one environment variable for the object's life.
 */
#include "support/scoped_env.h"

#include <stdlib.h>

namespace rcterm::test {

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    // A variable set to an empty string counts as present and is restored as such, not unset.
    if (const char* old = getenv(name_.c_str()); old != nullptr) {
        saved_ = old;
    }
    setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (saved_) {
        setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

}  // namespace rcterm::test
