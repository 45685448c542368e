#include "sim/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace rcterm::sim {
namespace {

TEST(CommandLine, ReadsEveryOption) {
    const CommandLine line =
        parseCommandLine({"--com",          "7",           "--baud",       "9600",
                          "--model",        "0x5A",        "--log",        "/tmp/a.log",
                          "--firmware-out", "/tmp/fw.bin", "--seed",       "42",
                          "--fault",        "pieces",      "--cut-after",  "3",
                          "--piece-size",   "17",          "--gap-ms",     "25",
                          "--damage",       "0.5",         "--boot-fault", "wrong-sum-once"});
    EXPECT_EQ(line.options.comNumber, 7);
    EXPECT_EQ(line.options.baud, 9600);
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
    EXPECT_EQ(none.options.baud, 0);
    EXPECT_EQ(none.options.comNumber, 0);
    EXPECT_EQ(none.replyFault.kind, ReplyFault::None);
    EXPECT_TRUE(parseCommandLine({"--help"}).help);
    EXPECT_EQ(parseCommandLine({"--model", "200"}).options.modelByte, 200);
}

TEST(CommandLine, RejectsBadArgumentsNamingThem) {
    const std::vector<std::vector<std::string>> bad = {
        {"--baud"},          {"--baud", "fast"},    {"--baud", "-5"},      {"--model", "256"},
        {"--model", "0x"},   {"--com", "0"},        {"--fault", "x"},      {"--boot-fault", "nah"},
        {"--damage", "1.5"}, {"--piece-size", "0"}, {"--frobnicate", "1"}, {"stray"}};
    for (const auto& args : bad) {
        try {
            parseCommandLine(args);
            ADD_FAILURE() << "accepted " << args[0];
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(args[0]), std::string::npos) << error.what();
        }
    }
}

TEST(CommandLine, HelpListsEveryOptionAndKind) {
    const std::string help = helpText();
    for (const char* word :
         {"--com", "--baud", "--model", "--log", "--firmware-out", "--fault", "--cut-after",
          "--piece-size", "--gap-ms", "--damage", "--boot-fault", "--seed", "--help", "silence",
          "random-damage", "no-ack-on-block-select", "wrong-final-sum"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

TEST(CommandLine, ProgramExitsWithStatusTwoOnBadArguments) {
    const std::string program = RCTERM_AMPSIM_PATH;
    const int bad = std::system((program + " --baud nope 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(bad));
    EXPECT_EQ(WEXITSTATUS(bad), 2);
    const int help = std::system((program + " --help >/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(help));
    EXPECT_EQ(WEXITSTATUS(help), 0);
}

}  // namespace
}  // namespace rcterm::sim
