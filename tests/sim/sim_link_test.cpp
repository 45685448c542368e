/*
 * Exercises the simulator over its raw line. The tests cover the layout and check field of display
 * poll replies, key codes that change the next screen, and the identity reply. They also cover the
 * skipping of damaged input, the frame record and its log, scripted replies, the changing screen,
 * and pacing at a set baud rate. Shutdown in mid-reply and reconnecting are tested last. Each test
 * builds its own RunningSim, so no state carries from one test to the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "running_sim.h"
#include "sim/wire_time.h"

namespace rcterm::sim {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using test::keyFrame;
using test::RunningSim;

class PollReply : public testing::TestWithParam<int> {};

TEST_P(PollReply, IsWellFormedAndCarriesTheScreen) {
    RunningSim s;
    // Asking for 400 bytes lets a reply longer than 371 bytes show up as a size failure instead of
    // being cut off.
    const Bytes reply = s.exchange(keyFrame(0x80, GetParam()), 400, 500ms);
    ASSERT_EQ(reply.size(), 371U);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 9),
              (Bytes{0xAA, 0xAA, 0xAA, 0x6A, 0x01, 0x95, 0xFE, 0x01, 0xFE}));
    unsigned sum = 0;
    // The check is the low 16 bits of the sum of bytes 7 to 368, sent little-endian in bytes 369
    // and 370. The screen starts at byte 9.
    for (std::size_t i = 7; i < 369; ++i) {
        sum += reply[i];
    }
    EXPECT_EQ(reply[369] | (reply[370] << 8), static_cast<int>(sum & 0xFFFF));
    const auto screen = s.sim.screen();
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), reply.begin() + 9));
    EXPECT_EQ(s.sim.statusByte(), 0xFE);
    // RunningSim's constructor sends nothing, so this exchange is the only poll counted.
    EXPECT_EQ(s.sim.pollCount(), 1U);
}

// Three sync bytes from the serial program, five from the USB program.
INSTANTIATE_TEST_SUITE_P(SyncBytes, PollReply, testing::Values(3, 5));

struct KeyCase {
    const char* name;
    std::vector<std::uint8_t> keys;
    std::uint8_t status;
    const char* header;  // expected in row 0
};

class KeyOverTheLine : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyOverTheLine, ChangesTheNextPoll) {
    const KeyCase& c = GetParam();
    RunningSim s;
    const auto before = s.poll();
    // Each key goes through send, which waits until the simulator has recorded the frame, so the
    // following poll sees the key's effect.
    for (const std::uint8_t key : c.keys) {
        s.send(keyFrame(key));
    }
    const auto after = s.poll();
    EXPECT_NE(after.screen, before.screen);
    EXPECT_EQ(after.status, c.status);
    EXPECT_NE(test::screenText(after.screen).find(c.header), std::string::npos)
        << test::screenText(after.screen);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyOverTheLine,
                         testing::Values(KeyCase{"operate", {13}, 0xEE, "OPERATE"},
                                         KeyCase{"band_plus", {3}, 0xFE, "17m"},
                                         KeyCase{"antenna", {4}, 0xFE, "ANT2"},
                                         KeyCase{"set_menu", {17}, 0xDE, "SET MENU"},
                                         KeyCase{"cat", {14}, 0xFE, "CAT SETTINGS"},
                                         KeyCase{"display_page", {12}, 0xFE, "TUNER MEMORY"},
                                         KeyCase{"power_level", {11}, 0xFE, "LOW  250W"},
                                         KeyCase{"off", {10}, 0xFF, "AMPLIFIER OFF"}),
                         [](const testing::TestParamInfo<KeyCase>& p) { return p.param.name; });

TEST(SimLine, OnlineCodeBringsBackTheStandbyScreen) {
    RunningSim s;
    const auto standby = s.poll();
    // Operate, then off, then the online code; the screen must equal the one polled before any
    // key.
    s.send(keyFrame(13));
    s.send(keyFrame(10));
    s.send(keyFrame(0x65));
    const auto after = s.poll();
    EXPECT_EQ(after.status, 0xFE);
    EXPECT_EQ(after.screen, standby.screen);
}

TEST(SimLine, FiveSyncKeyFramesAreKeysToo) {
    RunningSim s;
    s.send(keyFrame(13, 5));
    EXPECT_EQ(s.poll().status, 0xEE);
}

TEST(SimLine, IdentityQueryGetsTheModelByte) {
    RunningSim s(SimOptions{.modelByte = 0x21});
    // The last byte is the low byte of 0x02 plus the model byte: 0x02 + 0x21 = 0x23, and 0x02 +
    // 0xFF = 0x101 gives 0x01.
    EXPECT_EQ(s.exchange(keyFrame(0x81), 8),
              (Bytes{0xAA, 0xAA, 0xAA, 0x02, 0xFD, 0x02, 0x21, 0x23}));
    s.sim.setModelByte(0xFF);
    EXPECT_EQ(s.exchange(keyFrame(0x81), 8),
              (Bytes{0xAA, 0xAA, 0xAA, 0x02, 0xFD, 0x02, 0xFF, 0x01}));
}

TEST(SimLine, GarbageAndDamagedFramesAreSkipped) {
    RunningSim s;
    // These five bytes form no frame, and all are counted as discarded.
    s.line->write({0x00, 0x12, 0x55, 0x55, 0x34});
    // A one-byte key frame's check byte equals the key, as 55 55 55 01 80 80 in the log test
    // shows, so 0x0D would be right here.
    s.line->write({0x55, 0x55, 0x55, 0x01, 0x0D, 0x0E});  // OPERATE with a wrong check byte
    const auto reply = s.poll();
    EXPECT_EQ(reply.status, 0xFE);  // the damaged key was not acted on
    const auto frames = s.sim.frames();
    // Only the damaged frame and the poll frame are recorded, not the garbage bytes.
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_FALSE(frames[0].checkOk);
    EXPECT_TRUE(frames[1].checkOk);
    EXPECT_EQ(s.sim.discardedBytes(), 5U);
}

TEST(SimLine, RecordsEveryFrameInOrderAndLogsIt) {
    const auto logPath = std::filesystem::temp_directory_path() /
                         ("rcterm_sim_log_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(logPath);
    {
        RunningSim s(SimOptions{.logPath = logPath.string()});
        const Bytes select = test::commandFrame({0xC0, 0x09});
        s.poll();
        s.send(keyFrame(6, 5));
        s.send(select);
        const auto frames = s.sim.frames();
        ASSERT_EQ(frames.size(), 3U);
        EXPECT_EQ(frames[0].bytes, keyFrame(0x80));
        EXPECT_EQ(frames[1].bytes, keyFrame(6, 5));
        EXPECT_EQ(frames[1].syncCount, 5);
        EXPECT_EQ(frames[1].payload, Bytes{6});
        EXPECT_EQ(frames[2].payload, (Bytes{0xC0, 0x09}));
        EXPECT_LE(frames[0].time, frames[1].time);
        EXPECT_LE(frames[1].time, frames[2].time);
        // Clearing the record leaves lines already logged, so the file still holds three.
        s.sim.clearFrames();
        EXPECT_TRUE(s.sim.frames().empty());
    }
    std::ifstream log(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 3U);
    // Each line ends with the frame's bytes in hex, after a time stamp that ends in Z.
    EXPECT_TRUE(lines[0].ends_with("Z 55 55 55 01 80 80")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" 55 55 55 55 55 01 06 06")) << lines[1];
    // The command frame's last byte is 0xC0 + 0x09 = 0xC9.
    EXPECT_TRUE(lines[2].ends_with(" 55 55 55 02 C0 09 C9")) << lines[2];
    std::filesystem::remove(logPath);
}

TEST(SimLine, ScriptedAnswerReplacesOnePollReply) {
    RunningSim s;
    // The script sends 0xAA 0xAA at once and 0xAA 0x01 after 150 ms, so four bytes arrive joined,
    // and no sooner than that.
    s.sim.scriptNextPollReply({{0, {0xAA, 0xAA}}, {150, {0xAA, 0x01}}});
    const auto start = Clock::now();
    const Bytes scripted = s.exchange(keyFrame(0x80), 4, 2s);
    EXPECT_EQ(scripted, (Bytes{0xAA, 0xAA, 0xAA, 0x01}));
    EXPECT_GE(Clock::now() - start, 150ms);
    EXPECT_EQ(s.poll().status, 0xFE);  // the next poll gets a display reply again
}

// The front panel alone shows the same screen at every poll; with a changing screen each poll
// brings a new one, which differs only where the count is written.
TEST(SimLine, ChangingScreenShowsThePollCount) {
    RunningSim still;
    EXPECT_EQ(still.poll().screen, still.poll().screen);

    RunningSim s(SimOptions{.changingScreen = true});
    const auto first = s.poll();
    const auto second = s.poll();
    EXPECT_NE(first.screen, second.screen);
    EXPECT_TRUE(test::rowText(first.screen, 1).ends_with("POLL 1"))
        << test::rowText(first.screen, 1);
    EXPECT_TRUE(test::rowText(second.screen, 1).ends_with("POLL 2"));
    // Only row 1 carries the count; row 0 matches the screen of the still simulator.
    EXPECT_EQ(test::rowText(second.screen, 0), test::rowText(still.poll().screen, 0));
    const auto shown = s.sim.screen();
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), second.screen.begin()));
}

TEST(SimLine, PacedExchangeIsNoFasterThanTheWire) {
    RunningSim s(SimOptions{.baud = 9600});
    const auto start = Clock::now();
    const Bytes reply = s.exchange(keyFrame(0x80), 371, 5s);
    const auto elapsed = Clock::now() - start;
    EXPECT_TRUE(test::isGoodDisplayReply(reply));
    // The bound covers 6 bytes of poll frame plus 371 bytes of reply, both paced at 9600 baud.
    EXPECT_GE(elapsed, wireTime(6 + 371, 9600));
    EXPECT_LT(elapsed, 5s);
    // Baud 0 is accepted, unlike a negative rate, and an exchange still returns a good reply.
    s.sim.setBaud(0);
    EXPECT_TRUE(test::isGoodDisplayReply(s.exchange(keyFrame(0x80), 371, 1s)));
}

TEST(SimLine, StopsPromptlyInTheMiddleOfASlowReply) {
    RunningSim s(SimOptions{.baud = 300});
    s.line->write(keyFrame(0x80));
    // Waiting for the first byte makes sure stop is called while the reply is still being sent.
    ASSERT_FALSE(s.line->read(1, 2s).empty());  // a 12 s reply is under way
    const auto start = Clock::now();
    s.sim.stop();
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_TRUE(s.sim.lastError().empty()) << s.sim.lastError();
}

TEST(SimLine, SurvivesTheClientClosingAndReopening) {
    RunningSim s;
    s.poll();
    // Closes the line and opens a new one on the same device path, as a client reconnecting would.
    s.line.reset();
    s.line = std::make_unique<test::RawLine>(s.sim.devicePath());
    EXPECT_EQ(s.poll().status, 0xFE);
    EXPECT_TRUE(s.sim.lastError().empty()) << s.sim.lastError();
}

TEST(SimLine, RejectsANegativeBaudRate) {
    // A negative rate is refused both at construction and through setBaud.
    EXPECT_THROW(AmpSimulator(SimOptions{.baud = -1}), std::invalid_argument);
    AmpSimulator sim;
    EXPECT_THROW(sim.setBaud(-9600), std::invalid_argument);
}

}  // namespace
}  // namespace rcterm::sim
