/*
 * Checks each kind of display-reply fault the simulator can inject. Each parameterised case first
 * takes a good poll reply, then sets the fault and polls again. It hands both replies to the
 * case's own check lambda, then confirms an identity query is still answered in full. Separate
 * tests cover replies sent in timed pieces, random damage that repeats for one seed, and the
 * rejection of impossible fault settings.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "running_sim.h"

namespace rcterm::sim {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using test::keyFrame;
using test::RunningSim;

struct FaultCase {
    const char* name;
    ReplyFaultConfig config;
    // Judges what arrived, given the good reply the amplifier would have sent.
    std::function<void(const Bytes& got, const Bytes& good)> check;
};

// 16-bit sum over bytes from to to-1, formed the same way as a display reply's check field over
// bytes 7 to 368.
unsigned sumOf(const Bytes& b, std::size_t from, std::size_t to) {
    unsigned sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += b[i];
    }
    return sum & 0xFFFF;
}

// Little-endian 16-bit value at at and at+1, so 0x6A, 0x01 reads as 362.
unsigned le16(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}

class ReplyFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(ReplyFaults, SpoilTheReplyAsConfigured) {
    const FaultCase& c = GetParam();
    RunningSim s;
    // The good reply is taken before any fault is set and is the reference for every check.
    const Bytes good = s.exchange(keyFrame(0x80), 371);
    ASSERT_TRUE(test::isGoodDisplayReply(good));
    s.sim.setReplyFault(c.config);
    s.line->write(keyFrame(0x80));
    // Read without a fixed count, since a faulty reply may be empty, short or of normal size.
    const Bytes got = s.line->readUntilQuiet(300ms, 3s);
    c.check(got, good);
    // Faults touch display replies only.
    EXPECT_EQ(s.exchange(keyFrame(0x81), 8).size(), 8U);
}

ReplyFaultConfig fault(ReplyFault kind) {
    return ReplyFaultConfig{.kind = kind};
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReplyFaults,
    testing::Values(
        FaultCase{"none", fault(ReplyFault::None),
                  [](const Bytes& got, const Bytes& good) { EXPECT_EQ(got, good); }},
        FaultCase{"silence", fault(ReplyFault::Silence),
                  [](const Bytes& got, const Bytes&) { EXPECT_TRUE(got.empty()); }},
        FaultCase{"wrong_sync", fault(ReplyFault::WrongSync),
                  [](const Bytes& got, const Bytes& good) {
                      ASSERT_EQ(got.size(), good.size());
                      EXPECT_NE(Bytes(got.begin(), got.begin() + 3), (Bytes{0xAA, 0xAA, 0xAA}));
                      EXPECT_TRUE(std::equal(got.begin() + 3, got.end(), good.begin() + 3));
                  }},
        FaultCase{"bad_length", fault(ReplyFault::BadLength),
                  [](const Bytes& got, const Bytes& good) {
                      ASSERT_EQ(got.size(), good.size());
                      // A good header holds 362 (0x016A) at byte 3 and, at byte 5, 0xFE95, which
                      // is its 16-bit complement. This fault keeps the first and changes the
                      // second.
                      EXPECT_EQ(le16(got, 3), 362U);
                      EXPECT_NE(le16(got, 5), 0xFE95U);
                      EXPECT_TRUE(std::equal(got.begin() + 7, got.end(), good.begin() + 7));
                  }},
        FaultCase{"wrong_type", fault(ReplyFault::WrongType),
                  [](const Bytes& got, const Bytes& good) {
                      ASSERT_EQ(got.size(), good.size());
                      // Byte 7 is 0x01 in a good reply. The check field is computed over the
                      // altered bytes, so it still matches.
                      EXPECT_EQ(got[7], 0x02);
                      EXPECT_EQ(le16(got, 369), sumOf(got, 7, 369));  // only TYPE is wrong
                  }},
        FaultCase{"wrong_sum", fault(ReplyFault::WrongSum),
                  [](const Bytes& got, const Bytes& good) {
                      ASSERT_EQ(got.size(), good.size());
                      // Everything except the two check bytes matches the good reply.
                      EXPECT_TRUE(std::equal(got.begin(), got.end() - 2, good.begin()));
                      EXPECT_NE(le16(got, 369), sumOf(got, 7, 369));
                  }},
        FaultCase{"cut_short", ReplyFaultConfig{.kind = ReplyFault::CutShort, .cutAfter = 10},
                  [](const Bytes& got, const Bytes& good) {
                      // With cutAfter = 10, exactly the first ten bytes of the good reply arrive.
                      EXPECT_EQ(got, Bytes(good.begin(), good.begin() + 10));
                  }},
        FaultCase{"garbage", fault(ReplyFault::Garbage),
                  [](const Bytes& got, const Bytes& good) {
                      EXPECT_EQ(got.size(), good.size());
                      EXPECT_NE(got[0], 0xAA);
                      EXPECT_FALSE(test::isGoodDisplayReply(got));
                  }},
        FaultCase{"random_damage_every_reply",
                  ReplyFaultConfig{.kind = ReplyFault::RandomDamage, .damageFraction = 1.0},
                  [](const Bytes& got, const Bytes& good) {
                      ASSERT_EQ(got.size(), good.size());
                      int differing = 0;
                      for (std::size_t i = 0; i < got.size(); ++i) {
                          differing += got[i] != good[i] ? 1 : 0;
                      }
                      // With a damage fraction of 1.0 the reply is damaged, and it must differ
                      // from the good one in exactly one byte.
                      EXPECT_EQ(differing, 1);
                  }},
        FaultCase{"random_damage_never",
                  ReplyFaultConfig{.kind = ReplyFault::RandomDamage, .damageFraction = 0.0},
                  [](const Bytes& got, const Bytes& good) { EXPECT_EQ(got, good); }}),
    [](const testing::TestParamInfo<FaultCase>& p) { return p.param.name; });

TEST(ReplyFaultPieces, ArriveWholeWithTheGapsBetween) {
    RunningSim s;
    s.sim.setReplyFault(
        ReplyFaultConfig{.kind = ReplyFault::Pieces, .pieceSize = 100, .gapMs = 60});
    const auto start = Clock::now();
    const Bytes got = s.exchange(keyFrame(0x80), 371, 3s);
    EXPECT_TRUE(test::isGoodDisplayReply(got));
    // 371 bytes in pieces of 100 makes 100, 100, 100 and 71, so at least 3 x 60 = 180 ms must
    // pass.
    EXPECT_GE(Clock::now() - start, 180ms);  // four pieces, three gaps
}

TEST(ReplyFaultRandom, IsRepeatableForOneSeed) {
    const auto damaged = [](unsigned seed) {
        RunningSim s(SimOptions{.seed = seed});
        s.sim.setReplyFault(
            ReplyFaultConfig{.kind = ReplyFault::RandomDamage, .damageFraction = 0.5});
        std::vector<Bytes> replies;
        for (int i = 0; i < 6; ++i) {
            replies.push_back(s.exchange(keyFrame(0x80), 371));
        }
        return replies;
    };
    // Seed 7 run twice must give the same six replies, while seed 8 must give a different set.
    EXPECT_EQ(damaged(7), damaged(7));
    EXPECT_NE(damaged(7), damaged(8));
}

TEST(ReplyFaultConfigCheck, RejectsImpossibleParameters) {
    AmpSimulator sim;
    // A zero piece size, a negative gap and a fraction above 1.0 are each refused with
    // std::invalid_argument, on a simulator that was never started.
    EXPECT_THROW(sim.setReplyFault({.kind = ReplyFault::Pieces, .pieceSize = 0}),
                 std::invalid_argument);
    EXPECT_THROW(sim.setReplyFault({.kind = ReplyFault::Pieces, .gapMs = -1}),
                 std::invalid_argument);
    EXPECT_THROW(sim.setReplyFault({.kind = ReplyFault::RandomDamage, .damageFraction = 2.0}),
                 std::invalid_argument);
}

}  // namespace
}  // namespace rcterm::sim
