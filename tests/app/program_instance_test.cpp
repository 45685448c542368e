#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "program/program_description.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

// The real program: a second copy hands over to the first, and the termination signals end it
// as File -> Exit does. fork and exec rather than QProcess, whose clone-based start
// ThreadSanitizer cannot follow.
namespace rcterm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::WaitForExit;

// The folders one program run lives in: its settings and its instance lock, never shared with
// another copy of the program on this machine.
struct ProgramFolders {
    test::TempFolder config{"rcterm-config"};
    test::TempFolder runtime{"rcterm-runtime"};
    test::TempFolder state{"rcterm-state"};

    fs::path SettingsFile(const ProgramDescription& program = SerialProgram()) const {
        return config.Path() / "Dravik" / (program.settingsKey + ".conf");
    }
    fs::path LockFile(const ProgramDescription& program = SerialProgram()) const {
        return runtime.Path() / (program.mutexName + ".lock");
    }
};

pid_t StartTerminal(const ProgramFolders& folders, const char* program = RCTERM_SERIAL_PROGRAM) {
    const std::string config = folders.config.Path().string();
    const std::string runtime = folders.runtime.Path().string();
    const std::string state = folders.state.Path().string();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        // As in the other GUI tests: Fusion paints on Qt's worker threads, hidden from TSan.
        setenv("QT_STYLE_OVERRIDE", "Windows", 1);
        // As started from a terminal, whatever the test runner ignores.
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            signal(sig, SIG_DFL);
        }
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

bool WaitForFile(const fs::path& file, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A complete settings key naming comNumber, behind a comment line: the program's save writes
// the file anew without it.
void WriteSettings(const ProgramFolders& folders, int comNumber) {
    fs::create_directories(folders.SettingsFile().parent_path());
    std::ofstream(folders.SettingsFile())
        << "; written by the test\n"
           "[General]\n"
           "FTDI_ID_String=\nFTDI_ID_StringEnable=0\n"
           "ApplicationTop=0\nApplicationLeft=0\nApplicationHeight=283\nApplicationWidth=752\n"
           "ApplicationKeypadTop=320\nApplicationKeypadLeft=0\n"
           "ApplicationJKeypadTop=320\nApplicationJKeypadLeft=0\n"
           "ApplicationKeypadVisible=1\nApplicationJKeypadVisible=0\n"
           "ApplicationPreset1Height=137\nApplicationPreset1Width=259\n"
           "ApplicationPreset2Height=216\nApplicationPreset2Width=508\n"
           "ApplicationPreset3Height=283\nApplicationPreset3Width=752\n"
           "ApplicationPreset4Height=351\nApplicationPreset4Width=1000\n"
           "ApplicationPreset5Height=488\nApplicationPreset5Width=1424\n"
           "ApplicationPresetItem=3\n"
           "COM_ID="
        << comNumber << "\nComBaudRate=6\n";
}

TEST(ProgramInstance, SecondCopyEndsWithZeroAndTheFirstRunsOn) {
    const ProgramFolders folders;
    const pid_t first = StartTerminal(folders);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitForFile(folders.LockFile(), 20s)) << "the first copy took no instance lock";
    ASSERT_FALSE(WaitForExit(first, 500ms)) << "the first copy ended by itself";

    const pid_t second = StartTerminal(folders);
    ASSERT_GT(second, 0);
    const std::optional<int> status = WaitForExit(second, 20s);
    ASSERT_TRUE(status.has_value()) << "the second copy keeps running";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_FALSE(WaitForExit(first, 100ms)) << "the first copy ended";

    kill(first, SIGKILL);
    WaitForExit(first, 5s);
}

// One copy of each program runs at the same time, each under its own names, and rcterm-usb
// keeps its settings in its own key without the COM port's values.
TEST(ProgramInstance, SerialAndUsbProgramsRunSideBySide) {
    const ProgramFolders folders;
    const pid_t usb = StartTerminal(folders, RCTERM_USB_PROGRAM);
    ASSERT_GT(usb, 0);
    const pid_t serial = StartTerminal(folders);
    ASSERT_GT(serial, 0);
    const bool bothLocked =
        WaitForFile(folders.LockFile(UsbProgram()), 20s) && WaitForFile(folders.LockFile(), 20s);
    const bool bothRunning = !WaitForExit(usb, 1500ms) && !WaitForExit(serial, 100ms);
    std::optional<int> status[2];
    for (int i = 0; const pid_t pid : {usb, serial}) {
        kill(pid, SIGTERM);
        status[i] = WaitForExit(pid, 20s);
        if (!status[i]) {
            kill(pid, SIGKILL);
            WaitForExit(pid, 5s);
        }
        ++i;
    }
    ASSERT_TRUE(bothLocked) << "a program took no instance lock";
    ASSERT_TRUE(bothRunning) << "a program ended by itself";
    for (const std::optional<int>& ended : status) {
        ASSERT_TRUE(ended.has_value()) << "a program keeps running";
        EXPECT_TRUE(WIFEXITED(*ended));
        EXPECT_EQ(WEXITSTATUS(*ended), 0);
    }
    const std::string usbSettings = ReadAll(folders.SettingsFile(UsbProgram()));
    EXPECT_NE(usbSettings.find("FTDI_ID_StringEnable=0"), std::string::npos) << usbSettings;
    EXPECT_EQ(usbSettings.find("COM_ID"), std::string::npos) << usbSettings;
    EXPECT_NE(ReadAll(folders.SettingsFile()).find("COM_ID=0"), std::string::npos);
}

struct SignalCase {
    const char* name;
    int signal;
    int comNumber;  // 9: an unplugged adapter, the attempts run; 0: the error box is up
};

void PrintTo(const SignalCase& signalCase, std::ostream* out) {
    *out << signalCase.name;
}

class ProgramSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(ProgramSignal, EndsTheProgramAsExitDoes) {
    const ProgramFolders folders;
    WriteSettings(folders, GetParam().comNumber);
    const fs::path ports = folders.config.Path() / "Dravik" / "ports";
    fs::create_directories(ports);
    fs::create_symlink(folders.config.Path() / "usb-gone-if00-port0", ports / "com9");

    const pid_t pid = StartTerminal(folders);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForFile(folders.LockFile(), 20s)) << "the program took no instance lock";
    // Let the window come up and the connection begin.
    ASSERT_FALSE(WaitForExit(pid, 1500ms)) << "the program ended by itself";

    kill(pid, GetParam().signal);
    const std::optional<int> status = WaitForExit(pid, 20s);
    if (!status) {
        kill(pid, SIGKILL);
        WaitForExit(pid, 5s);
        FAIL() << "the program keeps running";
    }
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    const std::string settings = ReadAll(folders.SettingsFile());
    EXPECT_EQ(settings.find("written by the test"), std::string::npos) << "nothing was saved";
    EXPECT_NE(settings.find("COM_ID=" + std::to_string(GetParam().comNumber)), std::string::npos);
    EXPECT_FALSE(fs::exists(folders.LockFile())) << "the instance lock was left behind";
}

const SignalCase kSignalCases[] = {
    {"TermWhileConnecting", SIGTERM, 9},
    {"IntWhileConnecting", SIGINT, 9},
    {"HupWhileConnecting", SIGHUP, 9},
    {"TermWhileTheErrorBoxIsUp", SIGTERM, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProgramSignal, testing::ValuesIn(kSignalCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace rcterm
