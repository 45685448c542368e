/*
 * Checks the timing helpers for the simulated serial line. wireTime gives how long a byte count
 * takes at a rate, OutputPacer releases reply bytes only when they would have left the wire, and
 * InputPacer stamps incoming bytes with their arrival times. Throughout, a rate of 0 turns the
 * per-byte timing off.
 */
#include <gtest/gtest.h>

#include "sim/input_pacer.h"
#include "sim/output_pacer.h"
#include "sim/wire_time.h"

namespace rcterm::sim {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

const Clock::time_point kT0 = Clock::time_point{} + std::chrono::hours(1);

TEST(WireTime, TenBitsPerByteRoundedUp) {
    // Ten bits per byte: 10 / 9600 s is 1,041,666.7 ns and 3710 / 115200 s is 32,204,861.1 ns,
    // both rounded up; a rate of 0 gives 0.
    EXPECT_EQ(wireTime(1, 9600), nanoseconds(1'041'667));
    EXPECT_EQ(wireTime(371, 115200), nanoseconds(32'204'862));
    EXPECT_EQ(wireTime(100, 0), nanoseconds(0));
}

TEST(OutputPacer, HandsOverNoByteBeforeItsWireTime) {
    OutputPacer pacer;
    std::vector<std::uint8_t> bytes(10, 0xAA);
    pacer.enqueue({ReplyPiece{0, bytes}}, kT0, 9600);
    // The first chunk of four goes when its fourth byte is due.
    ASSERT_EQ(pacer.nextDue(), kT0 + wireTime(4, 9600));
    // One nanosecond before the first byte's wire time nothing is due; at the third byte's time,
    // three bytes are.
    EXPECT_EQ(pacer.dueBytes(kT0 + wireTime(1, 9600) - nanoseconds(1)).size(), 0U);
    EXPECT_EQ(pacer.dueBytes(kT0 + wireTime(3, 9600)).size(), 3U);
    const auto late = kT0 + wireTime(7, 9600);
    EXPECT_EQ(pacer.dueBytes(late).size(), 7U);
    // After the seven due bytes are written, the last three keep their place in the schedule
    // counted from kT0, not from the write time.
    pacer.written(7, late);
    EXPECT_EQ(pacer.nextDue(), kT0 + wireTime(10, 9600));
    pacer.written(3, kT0 + wireTime(10, 9600));
    EXPECT_TRUE(pacer.idle());
}

TEST(OutputPacer, PiecesWaitTheirDelayAfterThePreviousPiece) {
    OutputPacer pacer;
    // The empty zero-delay piece adds nothing. The third piece's 20 ms count from when the first
    // piece was written, at 6 ms, so it is due at 26 ms.
    pacer.enqueue({ReplyPiece{5, {1, 2}}, ReplyPiece{0, {}}, ReplyPiece{20, {3}}}, kT0, 0);
    EXPECT_EQ(pacer.nextDue(), kT0 + milliseconds(5));
    EXPECT_TRUE(pacer.dueBytes(kT0 + milliseconds(4)).empty());
    ASSERT_EQ(pacer.dueBytes(kT0 + milliseconds(5)).size(), 2U);
    const auto written = kT0 + milliseconds(6);
    pacer.written(2, written);
    EXPECT_EQ(pacer.nextDue(), written + milliseconds(20));
    ASSERT_EQ(pacer.dueBytes(written + milliseconds(20)).size(), 1U);
    EXPECT_EQ(pacer.dueBytes(written + milliseconds(20))[0], 3);
}

TEST(OutputPacer, ASecondReplyFollowsTheFirstOnTheLine) {
    OutputPacer pacer;
    pacer.enqueue({ReplyPiece{0, {1, 2, 3, 4}}}, kT0, 9600);
    pacer.enqueue({ReplyPiece{0, {5}}}, kT0, 9600);
    const auto end = kT0 + wireTime(4, 9600);
    // The second reply starts where the first finished, one byte time after end.
    pacer.written(4, end);
    EXPECT_EQ(pacer.nextDue(), end + wireTime(1, 9600));
}

TEST(OutputPacer, UnpacedRepliesAreDueAtOnce) {
    OutputPacer pacer;
    pacer.enqueue({ReplyPiece{0, std::vector<std::uint8_t>(371, 1)}}, kT0, 0);
    EXPECT_EQ(pacer.nextDue(), kT0);
    EXPECT_EQ(pacer.dueBytes(kT0).size(), 371U);
}

TEST(InputPacer, ChunksFollowOneAnotherAtTheLineRate) {
    InputPacer pacer;
    pacer.beginChunk(kT0, 9600);
    Clock::time_point last{};
    for (int i = 0; i < 6; ++i) {
        last = pacer.nextByte();
    }
    EXPECT_EQ(last, kT0 + wireTime(6, 9600));
    // Read while the first chunk is still on the wire: it queues behind it.
    pacer.beginChunk(kT0 + milliseconds(1), 9600);
    EXPECT_EQ(pacer.nextByte(), last + wireTime(1, 9600));
    // At rate 0 the byte is stamped with the chunk's own time.
    pacer.beginChunk(kT0 + milliseconds(100), 0);
    EXPECT_EQ(pacer.nextByte(), kT0 + milliseconds(100));
}

}  // namespace
}  // namespace rcterm::sim
