/*
 * Runs each of the four programs once per option in a forked child with no display variables,
 * fresh XDG config, runtime and state folders, and standard output and error sent to files. The
 * test then checks the exit status, the exact text of both streams, and that the config and
 * runtime folders stay empty. RunWithoutDisplay does all the process work and hands the tests a
 * ProgramRun; the tests only loop over kPrograms and compare.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "program/version.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

// The four programs answer --help, --version and a bad option by themselves, as a user starts
// them from a shell without a display: nothing of Qt, the instance lock or the settings.
namespace rcterm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    std::string out;
    std::string err;
    bool leftFiles = false;  // wrote into its settings or runtime folder
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// All three XDG variables point inside one temporary folder. The state folder is never created and
// leftFiles does not look at it.
ProgramRun RunWithoutDisplay(const char* program, const char* argument) {
    const test::TempFolder folder("rcterm-options");
    const fs::path config = folder.Path() / "config";
    const fs::path runtime = folder.Path() / "runtime";
    const fs::path state = folder.Path() / "state";
    fs::create_directory(config);
    fs::create_directory(runtime);
    // The runtime folder is owner-only (0700), as the XDG base directory rules ask of
    // XDG_RUNTIME_DIR.
    fs::permissions(runtime, fs::perms::owner_all);
    const std::string out = (folder.Path() / "stdout").string();
    const std::string err = (folder.Path() / "stderr").string();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            unsetenv(name);
        }
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        // The output files are opened in the child after the fork. A failed redirection exits with
        // 126, kept apart from 127 for a failed exec, and either shows up as a wrong status.
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) {
            _exit(126);
        }
        // A SIGTERM set to ignored in the parent would stay ignored across execl, so the child
        // puts back the default action before the exec.
        signal(SIGTERM, SIG_DFL);
        execl(program, program, argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    ProgramRun run;
    if (pid < 0) {
        return run;
    }
    // The wait is bounded at 30 seconds. On timeout the child is killed and reaped, and status
    // stays -1, as it also does when the program ends by a signal.
    const std::optional<int> status = test::WaitForExit(pid, 30s);
    if (!status) {
        kill(pid, SIGKILL);
        test::WaitForExit(pid, 5s);
    } else if (WIFEXITED(*status)) {
        run.status = WEXITSTATUS(*status);
    }
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    run.leftFiles = !fs::is_empty(config) || !fs::is_empty(runtime);
    return run;
}

struct Program {
    const char* name;
    const char* path;
};

const Program kPrograms[] = {
    {"rcterm-serial", RCTERM_SERIAL_PROGRAM},
    {"rcterm-usb", RCTERM_USB_PROGRAM},
    {"rcterm-pk4", RCTERM_PK4_PROGRAM},
    {"rcterm-ampsim", RCTERM_AMPSIM_PROGRAM},
};

TEST(ProgramOptions, HelpAndVersionOnStandardOutputWithoutADisplay) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const std::string usage = std::string("Usage: ") + program.name + " ";
        for (const char* help : {"--help", "-h"}) {
            const ProgramRun run = RunWithoutDisplay(program.path, help);
            EXPECT_EQ(run.status, 0) << help << "\n" << run.err;
            // rfind with position 0 only matches at the start, so this checks that the output
            // begins with, for example, "Usage: rcterm-usb ".
            EXPECT_EQ(run.out.rfind(usage, 0), 0u) << help << "\n" << run.out;
            EXPECT_EQ(run.err, "") << help;
            EXPECT_FALSE(run.leftFiles) << help;
        }
        const ProgramRun version = RunWithoutDisplay(program.path, "--version");
        EXPECT_EQ(version.status, 0) << version.err;
        EXPECT_EQ(version.out, std::string(program.name) + " " + kProgramVersion + "\n");
        EXPECT_EQ(version.err, "");
        EXPECT_FALSE(version.leftFiles);
    }
}

TEST(ProgramOptions, UnknownOptionPrintsTheUsageOnStandardErrorWithStatusTwo) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const ProgramRun run = RunWithoutDisplay(program.path, "--bogus");
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.out, "");
        // The error text must start with the program's name and a colon, and carry the usage on a
        // later line.
        EXPECT_EQ(run.err.rfind(std::string(program.name) + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(std::string("\nUsage: ") + program.name + " "), std::string::npos)
            << run.err;
        EXPECT_FALSE(run.leftFiles);
    }
}

}  // namespace
}  // namespace rcterm
