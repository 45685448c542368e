/*
 * Tests the rcterm-pk4 program in two ways: by running the built binary through the shell with its
 * output captured in files, and by calling RunPk4 in process with string streams. It covers build,
 * info and verify of plain and scrambled packages, usage errors with status 2, the refusal of a
 * FIFO, and how build protects its input image and an existing output. The flash tests drive
 * either a simulator program spawned on a pseudo-terminal, which rcterm-pk4 reaches by COM port
 * number through a private settings folder, or an in-process AmpSimulator. They compare the
 * progress lines and the image the boot loader received, padded with 0xFF to whole blocks.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "firmware/package_builder.h"
#include "firmware/package_errors.h"
#include "firmware/pk4_commands.h"
#include "package_files.h"
#include "sim/amp_simulator.h"
#include "support/child_process.h"
#include "support/fifo.h"
#include "support/scoped_env.h"

// Passed to posix_spawn so that the simulator inherits this process's environment, including the
// XDG variables that the SimProgram members set just before.
extern char** environ;

namespace rcterm {
namespace {

using test::PackageFiles;
using test::TestImage;

// Outcome of one run of the binary; status stays -1 when the program did not exit normally, for
// example when a signal killed it.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that is missing or cannot be opened gives an empty string instead of an error, so Lines
// and Device can poll the simulator's output before it exists.
std::string Slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the real program with its output captured in files of the folder.
// shellSetUp runs in the same shell first, e.g. to set a resource limit for the program.
ProgramRun RunProgram(const PackageFiles& files, const std::string& arguments,
                      const std::string& shellSetUp = "") {
    // Fixed names in the test's folder, so each run replaces the previous run's captured output.
    const std::string out = files.Path("stdout.txt");
    const std::string err = files.Path("stderr.txt");
    // The whole command is one shell string and arguments go in as written, which is why callers
    // wrap paths in Quoted; shellSetUp is a prefix, so it must end with a separator.
    const int raw = std::system((shellSetUp + std::string(RCTERM_PK4_PATH) + " " + arguments +
                                 " >'" + out + "' 2>'" + err + "'")
                                    .c_str());
    ProgramRun run;
    // std::system returns a wait status, so only a normal exit yields the program's exit code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
}

// Single quotes keep a temporary path with spaces or shell characters as one argument.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// An image one block plus two bytes long makes two blocks, here given the explicit ids 7 and 0x21.
TEST(Pk4, BuildThenVerifyAndInfo) {
    PackageFiles files;
    const std::string image = files.Write("image.bin", TestImage(kFirmwareBlockSize + 2));
    const std::string package = files.Path("new.pk4");

    const ProgramRun build = RunProgram(
        files, "build " + Quoted(image) + " -o " + Quoted(package) + " --block-ids 7,0x21");
    ASSERT_EQ(build.status, 0) << build.err;

    const ProgramRun verify = RunProgram(files, "verify " + Quoted(package));
    EXPECT_EQ(verify.status, 0) << verify.err;
    EXPECT_EQ(verify.err, "");

    // Block 1 holds the image's first block of bytes, block 2 two bytes and 0xFF for the rest.
    const std::vector<std::uint8_t> bytes = TestImage(kFirmwareBlockSize + 2);
    // Sums are uint32 and so wrap modulo 2^32; the package sum expected by info is just the sum of
    // the two block sums.
    const std::uint32_t first = ByteSum(std::span(bytes).first(kFirmwareBlockSize));
    // The second block is the two leftover image bytes followed by kFirmwareBlockSize - 2 bytes of
    // 0xFF padding, so its sum adds those two bytes to the padding's sum.
    const std::vector<std::uint8_t> padded(kFirmwareBlockSize - 2, 0xFF);
    const std::uint32_t second =
        bytes[kFirmwareBlockSize] + bytes[kFirmwareBlockSize + 1] + ByteSum(padded);
    // 256 bytes leave ample room for the fixed text and three 8-digit hex numbers.
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "header: plain\nblocks: 2\n  block 1: id 0x07, sum 0x%08X\n"
                  "  block 2: id 0x21, sum 0x%08X\npackage sum: 0x%08X\n",
                  first, second, first + second);
    const ProgramRun info = RunProgram(files, "info " + Quoted(package));
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, expected);
}

TEST(Pk4, CorruptPackageFailsWithTheTerminalsMessage) {
    PackageFiles files;
    std::vector<std::uint8_t> bytes = BuildPackage(TestImage(3000));
    // Flips one bit in a byte just past the package header; verify must report this at location
    // 1519 with and without --usb, and only the message form changes with the flag.
    bytes[kPackageHeaderSize + 1 + 10] ^= 0x40;
    const std::string package = files.Write("bad.pk4", bytes);
    for (const bool usb : {false, true}) {
        const ProgramRun verify =
            RunProgram(files, "verify " + Quoted(package) + (usb ? " --usb" : ""));
        EXPECT_EQ(verify.status, 1);
        EXPECT_EQ(verify.err,
                  PackageErrorMessage(kPackageConsistencyError, package, 1519, usb) + "\n");
    }
    // info checks the package too and fails on the same corruption.
    EXPECT_EQ(RunProgram(files, "info " + Quoted(package)).status, 1);
}

// Called in process; both commands must return with the open error at location 0 rather than
// waiting on the FIFO for a writer.
TEST(Pk4, AFifoIsRefusedLikeInTheTerminal) {
    PackageFiles files;
    const test::Fifo fifo(files.Path("fifo.pk4"));
    for (const char* command : {"info", "verify"}) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunPk4({command, fifo.Path()}, out, err), 1) << command;
        EXPECT_EQ(err.str(), PackageErrorMessage(kPackageOpenError, fifo.Path(), 0, false) + "\n")
            << command;
    }
}

TEST(Pk4, ScrambledPackageOpensOnlyForItsModel) {
    PackageFiles files;
    const std::string image = files.Write("image.bin", TestImage(50));
    const std::string package = files.Path("s.pk4");
    std::ostringstream out;
    std::ostringstream err;
    // The package is scrambled for the model byte 0x12.
    ASSERT_EQ(RunPk4({"build", image, "-o", package, "--scramble", "0x12"}, out, err), 0)
        << err.str();

    // Prepends the command and package to the given options, and returns the status with stderr;
    // stdout is discarded.
    const auto verify = [&](std::vector<std::string> args) {
        std::ostringstream ignored;
        std::ostringstream message;
        args.insert(args.begin(), {"verify", package});
        const int status = RunPk4(args, ignored, message);
        return std::make_pair(status, message.str());
    };
    const std::string refused = PackageErrorMessage(kPackageAuthError, package, 0, false) + "\n";
    // 18 is 0x12 in decimal, so --model accepts a decimal byte as well as hex; any other model, no
    // model at all, or --usb gets the authentication error.
    EXPECT_EQ(verify({"--model", "18"}), std::make_pair(0, std::string()));
    EXPECT_EQ(verify({"--model", "0x13"}), std::make_pair(1, refused));
    EXPECT_EQ(verify({}), std::make_pair(1, refused));
    EXPECT_EQ(verify({"--usb"}), std::make_pair(1, refused));

    std::ostringstream info;
    // info describes a scrambled package without being given a model.
    ASSERT_EQ(RunPk4({"info", package}, info, err), 0) << err.str();
    EXPECT_NE(info.str().find("header: scrambled for model byte 0x12\n"), std::string::npos)
        << info.str();
}

// Each command line ends with status 2 and a message that names the program.
void ExpectUsageErrors(const std::vector<std::vector<std::string>>& commandLines) {
    // Only stderr is checked here, and only for the program's name prefix, not the full text.
    for (const auto& args : commandLines) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunPk4(args, out, err), 2) << testing::PrintToString(args);
        EXPECT_NE(err.str().find("rcterm-pk4: "), std::string::npos)
            << testing::PrintToString(args);
    }
}

// The usage shown on stderr is that of the command named before the fault.
TEST(Pk4, BadArgumentsShowTheUsageOfTheirCommand) {
    // Each usage text is matched as the end of stderr, after the program's own line about the
    // fault.
    const struct {
        std::vector<std::string> args;
        const char* usage;
    } cases[] = {
        {{"--bogus"}, "\nUsage: rcterm-pk4 COMMAND [ARGUMENT]...\nTry 'rcterm-pk4 --help'.\n"},
        {{"verify", "a.pk4", "--bogus"},
         "\nUsage: rcterm-pk4 verify FILE [--model BYTE] [--usb]\n"
         "Try 'rcterm-pk4 verify --help'.\n"},
        {{"flash", "a.pk4"},
         "\nUsage: rcterm-pk4 flash FILE (--port N | --device PATH)\n"
         "Try 'rcterm-pk4 flash --help'.\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunPk4(c.args, out, err), 2) << testing::PrintToString(c.args);
        EXPECT_EQ(out.str(), "");
        EXPECT_TRUE(err.str().ends_with(c.usage)) << err.str();
    }
}

TEST(Pk4, BadArgumentsEndWithStatusTwo) {
    PackageFiles files;
    const std::string image = files.Write("image.bin", TestImage(50));
    // The image is 50 bytes, one block, so "1,2" gives more ids than blocks; "1,,2" has an empty
    // id, 256 does not fit a byte, and --scramble belongs to build, not verify.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"unpack", "x.pk4"},
        {"info"},
        {"info", "a.pk4", "b.pk4"},
        {"verify", "a.pk4", "--model"},
        {"verify", "a.pk4", "--model", "256"},
        {"verify", "a.pk4", "--model", "0x1G"},
        {"verify", "a.pk4", "--scramble", "1"},
        {"build", image},
        {"build", image, "-o", files.Path("x.pk4"), "--block-ids", "1,,2"},
        {"build", image, "-o", files.Path("x.pk4"), "--block-ids", "1,2"},
        {"build", image, "-o", files.Path("x.pk4"), "--scramble", "0x74"},
    };
    ExpectUsageErrors(bad);
    // rfind at position 0 tests that stdout starts with the usage of that very command; --help
    // exits with 0, unlike a usage error.
    for (const char* command : {"info", "verify", "build"}) {
        const ProgramRun help = RunProgram(files, std::string(command) + " --help");
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind(std::string("Usage: rcterm-pk4 ") + command, 0), 0u) << help.out;
    }
    // Also through the real binary, to check that the exit code of main matches what RunPk4
    // returns.
    EXPECT_EQ(RunProgram(files, "--bogus").status, 2);
}

// build never loses the image or leaves half a package, and names the file and the reason of
// every input error.
TEST(Pk4, BuildKeepsItsInputAndWritesWholePackagesOnly) {
    PackageFiles files;
    const std::vector<std::uint8_t> imageBytes = TestImage(3 * kFirmwareBlockSize);
    const std::string image = files.Write("image.bin", imageBytes);
    // A second name for the same file, which a plain comparison of path strings would miss.
    std::filesystem::create_symlink(image, files.Path("alias.bin"));

    // The same image named three ways: the identical path, the symlink, and a path with "./"; the
    // message must repeat the output as the user typed it.
    for (const std::string& output : {image, files.Path("alias.bin"), files.Path("./image.bin")}) {
        const ProgramRun run =
            RunProgram(files, "build " + Quoted(image) + " -o " + Quoted(output));
        EXPECT_EQ(run.status, 2) << output;
        EXPECT_EQ(run.err, "rcterm-pk4: the output " + output + " is the input image\n");
        // After each refused build the image must still hold its original bytes.
        EXPECT_EQ(Slurp(image), std::string(imageBytes.begin(), imageBytes.end()))
            << "the image was overwritten";
    }

    // A folder that can be opened but not read, and a file that does not exist; unlike usage
    // errors these end with status 1 and carry the system's error text.
    std::filesystem::create_directory(files.Path("folder"));
    const struct {
        std::string input;
        std::string message;
    } unreadable[] = {
        {files.Path("folder"), "cannot read " + files.Path("folder") + ": Is a directory"},
        {files.Path("missing.bin"),
         "cannot open " + files.Path("missing.bin") + ": No such file or directory"},
    };
    for (const auto& [input, message] : unreadable) {
        const ProgramRun run =
            RunProgram(files, "build " + Quoted(input) + " -o " + Quoted(files.Path("x.pk4")));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "rcterm-pk4: " + message + "\n");
    }

    // The package outgrows what the program may write: the old package stays as it was, and no
    // temporary file is left beside it.
    const std::vector<std::uint8_t> old = {1, 2, 3};
    const std::string package = files.Write("old.pk4", old);
    // ulimit -f caps the size of any file the program writes far below a 3-block package, and
    // ignoring SIGXFSZ (inherited across exec) turns the overrun into a failing write with "File
    // too large" instead of a killed process.
    const ProgramRun full = RunProgram(files, "build " + Quoted(image) + " -o " + Quoted(package),
                                       "ulimit -f 4; trap '' XFSZ; ");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "rcterm-pk4: cannot write " + package + ": File too large\n");
    EXPECT_EQ(Slurp(package), std::string(old.begin(), old.end()));
    // No entry starting with ".old.pk4." may remain in the folder once the write has failed.
    for (const auto& entry : std::filesystem::directory_iterator(files.Path("."))) {
        EXPECT_EQ(entry.path().filename().string().rfind(".old.pk4.", 0), std::string::npos)
            << entry.path();
    }
}

TEST(Pk4, FlashArgumentsNeedExactlyOnePort) {
    // The cases are: no port, no file, ports 0 and 257 out of range, a port that is not a number,
    // --device without a path, both --port and --device, and --model, which flash does not take.
    const std::vector<std::vector<std::string>> bad = {
        {"flash", "a.pk4"},
        {"flash", "--port", "3"},
        {"flash", "a.pk4", "--port", "0"},
        {"flash", "a.pk4", "--port", "257"},
        {"flash", "a.pk4", "--port", "x"},
        {"flash", "a.pk4", "--device"},
        {"flash", "a.pk4", "--port", "3", "--device", "/dev/ttyS2"},
        {"flash", "a.pk4", "--port", "3", "--model", "1"},
    };
    ExpectUsageErrors(bad);
    const ProgramRun help = RunProgram(PackageFiles(), "flash --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: rcterm-pk4 flash", 0), 0u) << help.out;
}

// The COM number the simulator registers and that flash is given with --port.
constexpr int kSimPort = 7;

// The simulator program on a pseudo-terminal as COM port 7 of a settings folder of the test's
// own, which rcterm-pk4 sees too; what the boot loader received goes to flashed.bin.
class SimProgram {
  public:
    // Members are initialised in declaration order, so both environment variables are set before
    // the body spawns the simulator; the runtime folder is created with mode 0700 before its path
    // is stored.
    SimProgram(const PackageFiles& files, const std::vector<std::string>& options)
        : configHome_("XDG_CONFIG_HOME", files.Path("config")),
          runtimeDir_("XDG_RUNTIME_DIR", MakePrivateFolder(files.Path("runtime"))),
          firmware_(files.Path("flashed.bin")),
          output_(files.Path("sim.txt")) {
        std::vector<std::string> args = {RCTERM_AMPSIM_PATH, "--com", std::to_string(kSimPort),
                                         "--firmware-out", firmware_};
        args.insert(args.end(), options.begin(), options.end());
        // argv points into the strings of args, which stay alive until posix_spawn has returned.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The simulator's stdout goes to sim.txt, which Lines and Device read.
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT, 0600);
        // posix_spawn does not search PATH, so RCTERM_AMPSIM_PATH must be a usable path.
        const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            throw std::runtime_error("cannot start " + args[0]);
        }
        // It prints the device, then the COM link, once both are there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Lines() < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~SimProgram() { Stop(); }
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;

    // The first line of the simulator's output is its device path; this is empty if nothing has
    // been written yet.
    std::string Device() const {
        const std::string text = Slurp(output_);
        return text.substr(0, text.find('\n'));
    }

    // Ends the simulator, which writes the image it received, and returns that image.
    std::vector<std::uint8_t> Flashed() {
        // The image file is only there after the simulator has ended, so Stop must come before
        // reading it.
        Stop();
        const std::string bytes = Slurp(firmware_);
        return {bytes.begin(), bytes.end()};
    }

  private:
    static std::string MakePrivateFolder(const std::string& path) {
        // The result of mkdir is ignored, so an existing folder is used as it is.
        mkdir(path.c_str(), 0700);
        return path;
    }

    int Lines() const {
        const std::string text = Slurp(output_);
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    void Stop() {
        // Setting pid_ to 0 makes a second call, such as the destructor's after Flashed, do
        // nothing.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            EXPECT_TRUE(test::WaitForExit(pid_, std::chrono::seconds(20)).has_value());
            pid_ = 0;
        }
    }

    test::ScopedEnv configHome_;
    test::ScopedEnv runtimeDir_;
    std::string firmware_;
    std::string output_;
    pid_t pid_ = 0;
};

// Splits on newlines and drops them; a final newline does not add an empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(Pk4, FlashUpdatesTheAmplifierOnItsComPort) {
    PackageFiles files;
    // 2 × 4096 + 100 bytes fill three 4096-byte blocks, so progress rises by a third per block:
    // 33%, 66%, 99%.
    std::vector<std::uint8_t> image = TestImage(2 * 4096 + 100);
    const std::string package = files.Write("new.pk4", BuildPackage(image));
    SimProgram sim(files, {});

    const ProgramRun flash =
        RunProgram(files, "flash " + Quoted(package) + " --port " + std::to_string(kSimPort));

    EXPECT_EQ(flash.status, 0) << flash.err;
    EXPECT_EQ(flash.err, "");
    EXPECT_EQ(Lines(flash.out),
              (std::vector<std::string>{
                  "PACKAGE VALIDATION IN PROGRESS...", "STARTING FIRMWARE UPDATE...",
                  "FIRMWARE UPDATE IN PROGRESS: 33%", "FIRMWARE UPDATE IN PROGRESS: 66%",
                  "FIRMWARE UPDATE IN PROGRESS: 99%", "FIRMWARE SUCCESSFULLY UPDATED..."}));
    // The boot loader must have received the last block padded with 0xFF up to the block size.
    image.resize(3 * 4096, 0xFF);
    EXPECT_EQ(sim.Flashed(), image);
}

// A boot loader that never confirms the final sum: the terminal's message, and no success.
TEST(Pk4, FlashFailsWithTheTerminalsMessage) {
    PackageFiles files;
    const std::string package = files.Write("new.pk4", BuildPackage(TestImage(100)));
    // The boot fault makes the simulator report a wrong final sum; the device is named by path
    // here, not by COM number.
    SimProgram sim(files, {"--boot-fault", "wrong-final-sum"});

    const ProgramRun flash =
        RunProgram(files, "flash " + Quoted(package) + " --device " + Quoted(sim.Device()));

    EXPECT_EQ(flash.status, 1);
    // A final-sum failure is reported as a package consistency error at location 0.
    EXPECT_EQ(flash.err, PackageErrorMessage(kPackageConsistencyError, package, 0, false) + "\n");
    const std::vector<std::string> lines = Lines(flash.out);
    ASSERT_GE(lines.size(), 2u) << flash.out;
    EXPECT_EQ(lines[lines.size() - 2], "PROCESS FAILED.");
    EXPECT_EQ(lines.back(), "FIRMWARE UPDATE ABORTED...");
}

// The terminal offers an update only while the amplifier's status allows one: with the ALARM lamp
// lit nothing is announced or sent, and the command says why.
TEST(Pk4, FlashRefusesAnAmplifierThatDoesNotAllowAnUpdate) {
    PackageFiles files;
    const std::string package = files.Write("new.pk4", BuildPackage(TestImage(100)));
    const std::string flashed = files.Path("flashed.bin");
    // An in-process simulator, so that its ALARM lamp can be turned on directly before the command
    // runs.
    sim::AmpSimulator sim({.firmwareOutPath = flashed});
    sim.start();
    sim.setAlarm(true);

    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunPk4({"flash", package, "--device", sim.devicePath()}, out, err), 1);
    EXPECT_EQ(err.str(),
              "rcterm-pk4: the amplifier does not allow a firmware update now: it must be on, "
              "with its ALARM, TUNE, SET and OP lamps off\n");
    EXPECT_EQ(out.str(), "");
    sim.stop();
    // flashed.bin does not exist after the simulator stops, which shows the boot loader received
    // nothing.
    EXPECT_FALSE(std::ifstream(flashed).good());
}

}  // namespace
}  // namespace rcterm
