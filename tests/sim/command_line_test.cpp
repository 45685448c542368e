/*
 * Tests parseCommandLine and helpText, and runs the built program at RCTERM_AMPSIM_PATH as a child
 * process. The parser fills the options, the reply fault, the boot fault and the listen address
 * from name-value pairs. Bad input throws std::invalid_argument with a message naming the option.
 * The program exits with status 2 on such an error and 0 for help. Run as an FTDI device, it
 * creates its entry in the given folder and removes it after SIGTERM.
 */
#include "sim/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace rcterm::sim {
namespace {

TEST(CommandLine, ReadsEveryOption) {
    // Every option that takes a value, given in one list.
    const CommandLine line =
        parseCommandLine({"--com",          "7",           "--baud",       "9600",
                          "--model",        "0x5A",        "--log",        "/tmp/a.log",
                          "--firmware-out", "/tmp/fw.bin", "--seed",       "42",
                          "--fault",        "pieces",      "--cut-after",  "3",
                          "--piece-size",   "17",          "--gap-ms",     "25",
                          "--damage",       "0.5",         "--boot-fault", "wrong-sum-once"});
    EXPECT_EQ(line.options.comNumber, 7);
    EXPECT_EQ(line.options.baud, 9600);
    // 0x5A is read as hex; the decimal 200 is checked below.
    EXPECT_EQ(line.options.modelByte, 0x5A);
    EXPECT_EQ(line.options.logPath, "/tmp/a.log");
    EXPECT_EQ(line.options.firmwareOutPath, "/tmp/fw.bin");
    EXPECT_EQ(line.options.seed, 42U);
    EXPECT_EQ(line.replyFault.kind, ReplyFault::Pieces);
    EXPECT_EQ(line.replyFault.cutAfter, 3U);
    EXPECT_EQ(line.replyFault.pieceSize, 17U);
    EXPECT_EQ(line.replyFault.gapMs, 25);
    EXPECT_DOUBLE_EQ(line.replyFault.damageFraction, 0.5);
    EXPECT_EQ(line.bootFault, BootFault::WrongSumOnce);
    EXPECT_FALSE(line.help);
}

TEST(CommandLine, DefaultsAndHelp) {
    const CommandLine none = parseCommandLine({});
    // With no arguments, baud and com number stay 0 and no reply fault is set.
    EXPECT_EQ(none.options.baud, 0);
    EXPECT_EQ(none.options.comNumber, 0);
    EXPECT_EQ(none.replyFault.kind, ReplyFault::None);
    EXPECT_FALSE(none.options.changingScreen);
    // A switch without a value, among options with one.
    const CommandLine changing = parseCommandLine({"--changing-screen", "--seed", "3"});
    EXPECT_TRUE(changing.options.changingScreen);
    EXPECT_EQ(changing.options.seed, 3U);
    EXPECT_TRUE(parseCommandLine({"--help"}).help);
    EXPECT_EQ(parseCommandLine({"--model", "200"}).options.modelByte, 200);
}

TEST(CommandLine, RejectsBadArgumentsNamingThem) {
    // The cases are a missing value, a non-number, a negative rate, a model byte above 255, a hex
    // prefix with no digits, com 0, unknown kinds, a damage fraction above 1, a piece size of 0,
    // an unknown option and a bare word.
    const std::vector<std::vector<std::string>> bad = {
        {"--baud"},          {"--baud", "fast"},    {"--baud", "-5"},      {"--model", "256"},
        {"--model", "0x"},   {"--com", "0"},        {"--fault", "x"},      {"--boot-fault", "nah"},
        {"--damage", "1.5"}, {"--piece-size", "0"}, {"--frobnicate", "1"}, {"stray"}};
    for (const auto& args : bad) {
        try {
            parseCommandLine(args);
            ADD_FAILURE() << "accepted " << args[0];
        } catch (const std::invalid_argument& error) {
            // The message must contain the first argument: the option at fault, or the bare word.
            EXPECT_NE(std::string(error.what()).find(args[0]), std::string::npos) << error.what();
        }
    }
}

// The entry's name is the serial number, so it must stay a plain entry of the folder.
TEST(CommandLine, FtdiDeviceNeedsAFolderAndAPlainSerialNumber) {
    const CommandLine line = parseCommandLine({"--ftdi-sim", "/tmp/ftdi", "--serial", "AMP00001"});
    EXPECT_EQ(line.options.ftdiSimFolder, "/tmp/ftdi");
    EXPECT_EQ(line.options.ftdiSerial, "AMP00001");
    // The serial and the folder each need the other. The serials a/b, .., A.flags and the empty
    // one are rejected even when a folder is given.
    const std::vector<std::vector<std::string>> bad = {
        {"--serial", "AMP00001"},
        {"--ftdi-sim", "/tmp/ftdi"},
        {"--serial", "a/b", "--ftdi-sim", "/tmp/f"},
        {"--serial", "..", "--ftdi-sim", "/tmp/f"},
        {"--serial", "A.flags", "--ftdi-sim", "/tmp/f"},
        {"--serial", "", "--ftdi-sim", "/tmp/f"}};
    for (const auto& args : bad) {
        EXPECT_THROW(parseCommandLine(args), std::invalid_argument) << args[1];
    }
}

TEST(CommandLine, ListenTakesAnOptionalHostAPortAndAMode) {
    struct Good {
        std::vector<std::string> args;
        std::string host;
        int port;
        ListenMode mode;
    };
    const std::vector<Good> good = {
        {{"--listen", "0"}, "127.0.0.1", 0, ListenMode::Rfc2217},
        {{"--listen", "0.0.0.0:4000", "--listen-mode", "raw"}, "0.0.0.0", 4000, ListenMode::Raw},
        {{"--listen-mode", "rfc2217", "--listen", "[::1]:65535"},
         "::1",
         65535,
         ListenMode::Rfc2217},
        {{"--listen", "amp.example:7"}, "amp.example", 7, ListenMode::Rfc2217},
    };
    for (const Good& g : good) {
        const CommandLine line = parseCommandLine(g.args);
        ASSERT_TRUE(line.listen.has_value()) << g.args[1];
        EXPECT_EQ(line.listen->host, g.host);
        EXPECT_EQ(line.listen->port, g.port);
        EXPECT_EQ(line.listen->mode, g.mode);
    }
    EXPECT_FALSE(parseCommandLine({}).listen.has_value());
    // Rejected: ports above 65535 or negative, an empty host or port, an unbracketed IPv6 address,
    // text after the bracket or after the port, an empty value, an unknown mode, and a mode
    // without --listen.
    const std::vector<std::vector<std::string>> bad = {{"--listen", "65536"},
                                                       {"--listen", "-1"},
                                                       {"--listen", "host:"},
                                                       {"--listen", ":4000"},
                                                       {"--listen", "::1:4000"},
                                                       {"--listen", "[::1]4000"},
                                                       {"--listen", "4000x"},
                                                       {"--listen", ""},
                                                       {"--listen-mode", "telnet", "--listen", "0"},
                                                       {"--listen-mode", "raw"}};
    for (const auto& args : bad) {
        try {
            parseCommandLine(args);
            ADD_FAILURE() << "accepted " << args[1];
        } catch (const std::invalid_argument& error) {
            // Every rejection names --listen, including the ones about the mode.
            EXPECT_NE(std::string(error.what()).find("--listen"), std::string::npos)
                << error.what();
        }
    }
}

TEST(CommandLine, HelpListsEveryOptionAndKind) {
    const std::string help = helpText();
    for (const char* word :
         {"--com",          "--baud",     "--model",       "--log",
          "--firmware-out", "--fault",    "--cut-after",   "--piece-size",
          "--gap-ms",       "--damage",   "--boot-fault",  "--seed",
          "--help",         "--ftdi-sim", "--serial",      "--listen",
          "--listen-mode",  "silence",    "random-damage", "no-ack-on-block-select",
          "wrong-final-sum"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
    // The value-less switch must appear in the help too.
    EXPECT_NE(help.find("--changing-screen"), std::string::npos);
}

TEST(CommandLine, ProgramExitsWithStatusTwoOnBadArguments) {
    // RCTERM_AMPSIM_PATH gives the path of the built simulator program.
    const std::string program = RCTERM_AMPSIM_PATH;
    // std::system returns a wait status, which WIFEXITED and WEXITSTATUS decode; the error text on
    // stderr is discarded.
    const int bad = std::system((program + " --baud nope 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(bad));
    EXPECT_EQ(WEXITSTATUS(bad), 2);
    // A port of 70000 is out of range and also gives status 2.
    const int badPort = std::system((program + " --listen 70000 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(badPort));
    EXPECT_EQ(WEXITSTATUS(badPort), 2);
    const int help = std::system((program + " --help >/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(help));
    EXPECT_EQ(WEXITSTATUS(help), 0);
}

// The demo starts the program as an FTDI device and stops it with SIGTERM: the entry lives
// exactly as long as the program.
TEST(CommandLine, ProgramMakesItsFtdiEntryAndRemovesItAtExit) {
    // Both variables are set before the spawn so the child, which gets environ, uses the temporary
    // folder.
    const test::TempFolder root("rcterm-ampsim-ftdi");
    const test::ScopedEnv config("XDG_CONFIG_HOME", (root.Path() / "config").string());
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", root.Path().string());
    const std::filesystem::path folder = root.Path() / "ftdi";
    const std::filesystem::path entry = folder / "AMP00001";
    const std::string program = RCTERM_AMPSIM_PATH;
    const std::string folderArg = folder.string();
    // posix_spawn takes a null-terminated argv of char pointers, so the constant strings need
    // const_cast.
    std::vector<char*> argv = {
        const_cast<char*>(program.c_str()),   const_cast<char*>("--ftdi-sim"),
        const_cast<char*>(folderArg.c_str()), const_cast<char*>("--serial"),
        const_cast<char*>("AMP00001"),        nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's stdout to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Passing environ hands the child the environment as changed above.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The entry appears some time after the spawn, so the test polls every 20 ms for up to 10
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::is_symlink(entry) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(entry));
    // The entry must point at a pseudo terminal.
    EXPECT_TRUE(std::filesystem::read_symlink(entry).string().starts_with("/dev/pts/"));
    ::kill(pid, SIGTERM);
    const std::optional<int> status = test::WaitForExit(pid, std::chrono::seconds(10));
    // Without a status, the test stops before the exit checks.
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(entry)));
}

}  // namespace
}  // namespace rcterm::sim
