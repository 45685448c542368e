#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "firmware/package_builder.h"
#include "firmware/package_errors.h"
#include "firmware/pk4_commands.h"
#include "package_files.h"
#include "support/fifo.h"

namespace rcterm {
namespace {

using test::PackageFiles;
using test::TestImage;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the real program with its output captured in files of the folder.
ProgramRun RunProgram(const PackageFiles& files, const std::string& arguments) {
    const std::string out = files.Path("stdout.txt");
    const std::string err = files.Path("stderr.txt");
    const int raw = std::system(
        (std::string(RCTERM_PK4_PATH) + " " + arguments + " >'" + out + "' 2>'" + err + "'")
            .c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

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
    const std::uint32_t first = ByteSum(std::span(bytes).first(kFirmwareBlockSize));
    const std::vector<std::uint8_t> padded(kFirmwareBlockSize - 2, 0xFF);
    const std::uint32_t second =
        bytes[kFirmwareBlockSize] + bytes[kFirmwareBlockSize + 1] + ByteSum(padded);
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
    bytes[kPackageHeaderSize + 1 + 10] ^= 0x40;
    const std::string package = files.Write("bad.pk4", bytes);
    for (const bool usb : {false, true}) {
        const ProgramRun verify =
            RunProgram(files, "verify " + Quoted(package) + (usb ? " --usb" : ""));
        EXPECT_EQ(verify.status, 1);
        EXPECT_EQ(verify.err,
                  PackageErrorMessage(kPackageConsistencyError, package, 1519, usb) + "\n");
    }
    EXPECT_EQ(RunProgram(files, "info " + Quoted(package)).status, 1);
}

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
    ASSERT_EQ(RunPk4({"build", image, "-o", package, "--scramble", "0x12"}, out, err), 0)
        << err.str();

    const auto verify = [&](std::vector<std::string> args) {
        std::ostringstream ignored;
        std::ostringstream message;
        args.insert(args.begin(), {"verify", package});
        const int status = RunPk4(args, ignored, message);
        return std::make_pair(status, message.str());
    };
    const std::string refused = PackageErrorMessage(kPackageAuthError, package, 0, false) + "\n";
    EXPECT_EQ(verify({"--model", "18"}), std::make_pair(0, std::string()));
    EXPECT_EQ(verify({"--model", "0x13"}), std::make_pair(1, refused));
    EXPECT_EQ(verify({}), std::make_pair(1, refused));
    EXPECT_EQ(verify({"--usb"}), std::make_pair(1, refused));

    std::ostringstream info;
    ASSERT_EQ(RunPk4({"info", package}, info, err), 0) << err.str();
    EXPECT_NE(info.str().find("header: scrambled for model byte 0x12\n"), std::string::npos)
        << info.str();
}

TEST(Pk4, BadArgumentsEndWithStatusTwo) {
    PackageFiles files;
    const std::string image = files.Write("image.bin", TestImage(50));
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
    for (const auto& args : bad) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunPk4(args, out, err), 2) << testing::PrintToString(args);
        EXPECT_NE(err.str().find("rcterm-pk4: "), std::string::npos)
            << testing::PrintToString(args);
    }
    for (const char* command : {"info", "verify", "build"}) {
        const ProgramRun help = RunProgram(files, std::string(command) + " --help");
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind(std::string("Usage: rcterm-pk4 ") + command, 0), 0u) << help.out;
    }
    EXPECT_EQ(RunProgram(files, "--bogus").status, 2);
}

}  // namespace
}  // namespace rcterm
