#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace rcterm::test {

// The wait status of a child once it has ended, or nothing if it still runs after timeout.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace rcterm::test
