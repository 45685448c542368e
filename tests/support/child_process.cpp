/*
 * Polls the child without blocking every 20 milliseconds until it is reaped or the deadline
 * passes. A zero or negative timeout returns nothing without polling at all.
 */
#include "support/child_process.h"

#include <sys/wait.h>

#include <thread>

namespace rcterm::test {

std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

}  // namespace rcterm::test
