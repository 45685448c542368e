#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/amp_simulator.h"
#include "support/child_process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

extern char** environ;

// The real rcterm-serial on an X server with a window manager, started and closed through the
// window manager's close as a user does it. The first run writes the settings file in the
// program's own layout; five more leave it byte for byte as it is.
// fork and exec rather than QProcess, whose clone-based start ThreadSanitizer cannot follow.
namespace rcterm::test {
namespace {

using namespace std::chrono_literals;

constexpr int kComNumber = 5;
constexpr const char* kMainCaption = "Term_QX_FENTIX_232 Rel.060524_A";

// The environment of this process with some variables replaced.
std::vector<std::string> Environment(const std::vector<std::string>& replaced) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line = *entry;
        bool keep = true;
        for (const std::string& r : replaced) {
            if (line.compare(0, r.find('=') + 1, r, 0, r.find('=') + 1) == 0) {
                keep = false;
            }
        }
        if (keep) {
            result.push_back(line);
        }
    }
    result.insert(result.end(), replaced.begin(), replaced.end());
    return result;
}

// Starts a program; everything is prepared before fork, so the child only redirects and execs.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, bool quiet) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StartExitCycles : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "runs under tests/support/under_window_manager.sh";
        chmod(runtime_.Path().c_str(), 0700);
        configHome_.emplace("XDG_CONFIG_HOME", config_.Path().string());
        sim::SimOptions options;
        options.comNumber = kComNumber;
        sim_ = std::make_unique<sim::AmpSimulator>(options);
        sim_->start();
        std::filesystem::create_directories(SettingsFile().parent_path());
        // A complete key that names the simulator's port, so that the terminal goes online.
        std::ofstream(SettingsFile()) << "[General]\n"
                                         "FTDI_ID_String=\n"
                                         "FTDI_ID_StringEnable=0\n"
                                         "ApplicationTop=60\n"
                                         "ApplicationLeft=50\n"
                                         "ApplicationHeight=216\n"
                                         "ApplicationWidth=508\n"
                                         "ApplicationKeypadTop=300\n"
                                         "ApplicationKeypadLeft=50\n"
                                         "ApplicationJKeypadTop=300\n"
                                         "ApplicationJKeypadLeft=50\n"
                                         "ApplicationKeypadVisible=1\n"
                                         "ApplicationJKeypadVisible=0\n"
                                         "ApplicationPreset1Height=146\n"
                                         "ApplicationPreset1Width=263\n"
                                         "ApplicationPreset2Height=216\n"
                                         "ApplicationPreset2Width=508\n"
                                         "ApplicationPreset3Height=283\n"
                                         "ApplicationPreset3Width=752\n"
                                         "ApplicationPreset4Height=351\n"
                                         "ApplicationPreset4Width=1000\n"
                                         "ApplicationPreset5Height=488\n"
                                         "ApplicationPreset5Width=1424\n"
                                         "ApplicationPresetItem=2\n"
                                         "COM_ID=5\n"
                                         "ComBaudRate=6\n";
    }

    std::filesystem::path SettingsFile() const {
        return config_.Path() / "Dravik" / "Term_QZ_232.conf";
    }

    // Starts the terminal, waits until it mirrors the amplifier, and closes its main window
    // through the window manager. Returns the program's exit status.
    std::optional<int> RunOnce() {
        const pid_t terminal =
            Spawn({RCTERM_SERIAL_PROGRAM},
                  Environment({"XDG_CONFIG_HOME=" + config_.Path().string(),
                               "XDG_RUNTIME_DIR=" + runtime_.Path().string(),
                               "XDG_STATE_HOME=" + state_.Path().string(),
                               // As in the other GUI tests: Fusion paints on Qt's worker threads.
                               "QT_STYLE_OVERRIDE=Windows"}),
                  false);
        if (terminal <= 0) {
            return std::nullopt;
        }
        // Online and painting: the picture has been drawn a few times in the framed window.
        const std::size_t polls = sim_->pollCount();
        std::optional<int> status;
        const auto ended = [&] {
            int raw = 0;
            if (!status && waitpid(terminal, &raw, WNOHANG) == terminal) {
                status = raw;
            }
            return status.has_value();
        };
        const bool online =
            WaitFor([&] { return ended() || sim_->pollCount() >= polls + 5; }, 30s) && !status;
        EXPECT_TRUE(online) << "the terminal did not poll the simulator";
        // wmctrl asks the window manager to close the window, as its close button does.
        const bool closed =
            !status &&
            WaitFor(
                [&] {
                    const pid_t wmctrl =
                        Spawn({"/usr/bin/wmctrl", "-F", "-c", kMainCaption}, Environment({}), true);
                    const std::optional<int> done = WaitForExit(wmctrl, 10s);
                    return done && WIFEXITED(*done) && WEXITSTATUS(*done) == 0;
                },
                30s);
        EXPECT_TRUE(closed) << "the window manager did not find the main window";
        if (!status) {
            status = WaitForExit(terminal, 30s);
        }
        if (!status) {
            kill(terminal, SIGKILL);
            WaitForExit(terminal, 5s);
        }
        return status;
    }

    template <typename Condition>
    static bool WaitFor(Condition condition, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    TempFolder config_{"rcterm-cycles-config"};
    TempFolder runtime_{"rcterm-cycles-runtime"};
    TempFolder state_{"rcterm-cycles-state"};
    std::optional<ScopedEnv> configHome_;
    std::unique_ptr<sim::AmpSimulator> sim_;
};

TEST_F(StartExitCycles, FiveCyclesLeaveTheSettingsFileByteForByte) {
    std::string first;
    for (int cycle = 0; cycle < 6; ++cycle) {
        const std::optional<int> status = RunOnce();
        ASSERT_TRUE(status.has_value()) << "cycle " << cycle << ": the terminal did not end";
        ASSERT_TRUE(WIFEXITED(*status)) << "cycle " << cycle;
        EXPECT_EQ(WEXITSTATUS(*status), 0) << "cycle " << cycle;
        const std::string settings = ReadFile(SettingsFile());
        if (cycle == 0) {
            // The first run writes the key in its own layout; its values are the ones given.
            first = settings;
            for (const char* line :
                 {"ApplicationHeight=216\n", "ApplicationWidth=508\n",
                  "ApplicationPreset2Height=216\n", "ApplicationPreset2Width=508\n",
                  "ApplicationTop=60\n", "ApplicationLeft=50\n", "ApplicationKeypadTop=300\n"}) {
                EXPECT_NE(first.find(line), std::string::npos) << line << first;
            }
        } else {
            EXPECT_EQ(settings, first) << "cycle " << cycle;
        }
    }
}

}  // namespace
}  // namespace rcterm::test
