/*
 * Runs the display-poll exchange and raw port reads against the simulator, judging each
 * ExchangeDisplayPoll outcome against a fault the simulator is told to inject. PollFixture owns
 * the SimLink together with the reply buffer and status byte that each Poll call fills. A test
 * sets a fault on link.sim, polls, and compares the outcome and buffers with what the simulator
 * holds. The parameterised suite checks that broken framing ends in ReplyLost and a whole but
 * wrong body in Discarded, and that a poll after the fault is cleared succeeds again.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "link/display_poll.h"
#include "link/short_replies.h"
#include "support/sim_link.h"

// The poll exchange over a real pseudo-terminal against the simulator.
namespace rcterm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct PollFixture : testing::Test {
    test::SimLink link;
    std::array<std::uint8_t, kReplyBufferSize> replyBuffer{};
    std::uint8_t status = 0;

    PollOutcome Poll() {
        return ExchangeDisplayPoll(*link.port, LinkKind::Serial, replyBuffer, status);
    }
};

TEST_F(PollFixture, GoodReplyMirrorsTheSimulatedPanel) {
    ASSERT_EQ(Poll(), PollOutcome::ScreenReady);
    const auto screen = link.sim.screen();
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), replyBuffer.begin()));
    EXPECT_EQ(status, link.sim.statusByte());
    ASSERT_EQ(link.sim.frames().size(), 1u);
    // The one frame written is compared byte for byte, so any change to the poll framing shows up
    // here first.
    EXPECT_EQ(link.sim.frames()[0].bytes,
              (std::vector<std::uint8_t>{0x55, 0x55, 0x55, 0x01, 0x80, 0x80}));
}

TEST_F(PollFixture, SilentAmplifierCostsTheSyncReadTimeOut) {
    link.sim.setReplyFault({sim::ReplyFault::Silence});
    const auto start = Clock::now();
    EXPECT_EQ(Poll(), PollOutcome::ReplyLost);
    const auto elapsed = Clock::now() - start;
    // 3 bytes × 100 ms + 1000 ms; the upper bound is only a sanity bound.
    EXPECT_GE(elapsed, 1290ms);
    EXPECT_LT(elapsed, 5s);
}

// Describes one injected fault; name becomes the test's suffix through the lambda at the end of
// the instantiation.
struct FaultCase {
    const char* name;
    sim::ReplyFaultConfig fault;
    PollOutcome expected;
};

class PollFaults : public PollFixture, public testing::WithParamInterface<FaultCase> {};

TEST_P(PollFaults, DamageIsDiscardedOrLosesSync) {
    link.sim.setReplyFault(GetParam().fault);
    EXPECT_EQ(Poll(), GetParam().expected);
    // The next poll after the fault is gone is judged afresh.
    link.sim.setReplyFault({});
    EXPECT_EQ(Poll(), PollOutcome::ScreenReady);
}

// Faults that break the sync bytes end in ReplyLost, faults in a complete but wrong body end in
// Discarded, and the two Pieces cases split a correct reply that must still be reassembled into
// ScreenReady.
INSTANTIATE_TEST_SUITE_P(
    Cases, PollFaults,
    testing::Values(
        FaultCase{"WrongSync", {sim::ReplyFault::WrongSync}, PollOutcome::ReplyLost},
        FaultCase{"Garbage", {sim::ReplyFault::Garbage}, PollOutcome::ReplyLost},
        FaultCase{"BadLength", {sim::ReplyFault::BadLength}, PollOutcome::Discarded},
        FaultCase{"WrongType", {sim::ReplyFault::WrongType}, PollOutcome::Discarded},
        FaultCase{"WrongSum", {sim::ReplyFault::WrongSum}, PollOutcome::Discarded},
        FaultCase{"CutShort", {sim::ReplyFault::CutShort, 6}, PollOutcome::Discarded},
        FaultCase{"PiecesWithinInterval",
                  {sim::ReplyFault::Pieces, 10, 100, 150},
                  PollOutcome::ScreenReady},
        // A gap past the interval ends one platform read; the next one waits for the rest.
        FaultCase{"PiecesPastInterval",
                  {sim::ReplyFault::Pieces, 10, 120, 260},
                  PollOutcome::ScreenReady}),
    [](const testing::TestParamInfo<FaultCase>& p) { return p.param.name; });

TEST_F(PollFixture, ReadGathersPiecesAcrossAGapPastTheInterval) {
    // Scripts the simulator's answer to the next poll as four bytes at once and six more after a
    // delay of 250, the same gap-past-the-interval situation as the PiecesPastInterval case.
    link.sim.scriptNextPollReply({{0, {1, 2, 3, 4}}, {250, {5, 6, 7, 8, 9, 10}}});
    const std::vector<std::uint8_t> poll = {0x55, 0x55, 0x55, 0x01, 0x80, 0x80};
    // The poll frame is written directly on the port, bypassing ExchangeDisplayPoll, so the read
    // below sees the scripted bytes with no frame parsing between.
    link.port->LinkWrite(poll.data(), poll.size(), kNoLocation);
    std::array<std::uint8_t, 10> bytes{};
    const Transfer result = link.port->LinkRead(bytes.data(), bytes.size(), kNoLocation);
    // A single LinkRead must return all ten bytes, so it has to keep waiting after the first piece
    // instead of returning four.
    EXPECT_EQ(result.count, 10u);
    EXPECT_EQ(result.status, kStatusOk);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(PollFixture, IdentityQueryYieldsTheModelByte) {
    link.sim.setModelByte(0x5A);
    const std::vector<std::uint8_t> query = {0x55, 0x55, 0x55, 0x01, 0x81, 0x81};
    // The identity query differs from the poll frame only in its code byte, and ReadShortReply
    // must pick the model byte set on the simulator out of the reply.
    link.port->LinkWrite(query.data(), query.size(), kNoLocation);
    EXPECT_EQ(ReadShortReply(*link.port), 0x5A);
}

}  // namespace
}  // namespace rcterm
