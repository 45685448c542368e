#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

// The real program, twice: the second copy hands over to the first and ends with 0.
// fork and exec rather than QProcess, whose clone-based start ThreadSanitizer cannot follow.
namespace {

using namespace std::chrono_literals;

pid_t StartTerminal(const std::string& configHome) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        // As in the other GUI tests: Fusion paints on Qt's worker threads, hidden from TSan.
        setenv("QT_STYLE_OVERRIDE", "Windows", 1);
        execl(RCTERM_SERIAL_PROGRAM, RCTERM_SERIAL_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The exit status once the process has ended, or nothing if it still runs after timeout.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return status;
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

TEST(ProgramInstance, SecondCopyEndsWithZeroAndTheFirstRunsOn) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const std::string home = config.path().toStdString();
    const pid_t first = StartTerminal(home);
    ASSERT_GT(first, 0);
    // The first copy holds the instance lock once its window is up; give it that long.
    ASSERT_FALSE(WaitForExit(first, 2s)) << "the first copy ended by itself";

    const pid_t second = StartTerminal(home);
    ASSERT_GT(second, 0);
    const std::optional<int> status = WaitForExit(second, 20s);
    ASSERT_TRUE(status.has_value()) << "the second copy keeps running";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_FALSE(WaitForExit(first, 100ms)) << "the first copy ended";

    kill(first, SIGKILL);
    WaitForExit(first, 5s);
}

}  // namespace
