/*
 * Feeds fixed byte sequences through an in-memory transport to ReadShortReply, WaitAck and
 * WaitSum, and checks that only an exact, complete frame is accepted. Each case builds its own
 * MemoryTransport, so no bytes are left over from an earlier case.
 */
#include "link/short_replies.h"

#include <gtest/gtest.h>

#include "support/memory_transport.h"

namespace rcterm {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ShortReply, YieldsTheModelByteOnlyFromAWholeValidReply) {
    struct Case {
        Bytes bytes;
        std::optional<std::uint8_t> model;
    };
    // The accepted vectors end in the 8-bit sum of the two bytes before the end: 0x02+0x37=0x39,
    // and 0x02+0xFF=0x101 keeps 0x01. The rejected ones drop that last byte, spoil the sum, change
    // the byte before the model to 0x01 even with a matching sum of 0x38, change the byte before
    // that, spoil one sync byte, or give nothing.
    const Case cases[] = {
        {{0xAA, 0xAA, 0xAA, 0x02, 0xFD, 0x02, 0x37, 0x39}, 0x37},
        {{0xAA, 0xAA, 0xAA, 0x02, 0xFD, 0x02, 0xFF, 0x01}, 0xFF},  // check wraps
        {{0xAA, 0xAA, 0xAA, 0x02, 0xFD, 0x02, 0x37}, std::nullopt},
        {{0xAA, 0xAA, 0xAA, 0x02, 0xFD, 0x02, 0x37, 0x38}, std::nullopt},
        {{0xAA, 0xAA, 0xAA, 0x02, 0xFD, 0x01, 0x37, 0x38}, std::nullopt},
        {{0xAA, 0xAA, 0xAA, 0x02, 0xFC, 0x02, 0x37, 0x39}, std::nullopt},
        {{0xAA, 0xAB, 0xAA, 0x02, 0xFD, 0x02, 0x37, 0x39}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        test::MemoryTransport link(c.bytes);
        EXPECT_EQ(ReadShortReply(link), c.model);
    }
}

TEST(WaitAck, AcceptsOnlyTheExactFrame) {
    test::MemoryTransport good({0x55, 0x55, 0x55, 0x01, 0x06, 0x06});
    EXPECT_TRUE(WaitAck(good));
    test::MemoryTransport wrong({0x55, 0x55, 0x55, 0x01, 0x15, 0x15});
    EXPECT_FALSE(WaitAck(wrong));
    test::MemoryTransport shortFrame({0x55, 0x55, 0x55, 0x01, 0x06});
    EXPECT_FALSE(WaitAck(shortFrame));
}

TEST(WaitSum, ComparesBytesFourToSevenLittleEndian) {
    // Bytes four to seven, 78 56 34 12, read least significant first give 0x12345678. The bytes
    // around them are ignored, yet removing the last one makes the reply too short to match.
    const Bytes reply = {0x00, 0x11, 0x22, 0x33, 0x78, 0x56, 0x34, 0x12, 0x99};
    test::MemoryTransport good(reply);
    EXPECT_TRUE(WaitSum(good, 0x12345678));
    test::MemoryTransport other(reply);
    EXPECT_FALSE(WaitSum(other, 0x12345679));
    test::MemoryTransport cut(Bytes(reply.begin(), reply.end() - 1));
    EXPECT_FALSE(WaitSum(cut, 0x12345678));
}

}  // namespace
}  // namespace rcterm
