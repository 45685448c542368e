/*
 * Feeds byte streams into FrameDecoder one byte at a time and checks each frame it reports: its
 * payload, how many 0x55 sync bytes led it, whether its check byte matched, and the raw bytes it
 * kept. Each test also checks how many bytes the decoder threw away outside frames. A
 * parameterised suite covers single frames, garbage before a frame, back-to-back frames and
 * payloads that hold the sync value. Separate tests cover the 4096-byte block whose LEN byte is
 * zero and the one-second silence after which a half-received frame is dropped.
 */
#include "sim/frame_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/command_frame.h"
#include "raw_line.h"

namespace rcterm::sim {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Pushes the bytes one at a time, all stamped with the same time, and collects every frame the
// decoder completes; bytes that end no frame yield nothing. The default stamp suits tests that do
// not look at the gaps between bytes.
std::vector<ReceivedFrame> feed(FrameDecoder& decoder, const Bytes& bytes,
                                Clock::time_point at = Clock::time_point{}) {
    std::vector<ReceivedFrame> frames;
    for (const std::uint8_t b : bytes) {
        if (auto frame = decoder.push(b, at)) {
            frames.push_back(std::move(*frame));
        }
    }
    return frames;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

struct StreamCase {
    const char* name;
    Bytes stream;
    std::vector<Bytes> payloads;  // of the frames found, in order
    // For each frame found: how many 0x55 sync bytes led it, and whether its check byte matched.
    std::vector<int> syncCounts;
    std::vector<bool> checks;
    // Bytes the decoder threw away across the whole stream.
    std::size_t discarded;
};

class FrameDecoderStream : public testing::TestWithParam<StreamCase> {};

TEST_P(FrameDecoderStream, FindsTheFrames) {
    const StreamCase& c = GetParam();
    FrameDecoder decoder;
    const auto frames = feed(decoder, c.stream);
    ASSERT_EQ(frames.size(), c.payloads.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].payload, c.payloads[i]) << i;
        EXPECT_EQ(frames[i].syncCount, c.syncCounts[i]) << i;
        EXPECT_EQ(frames[i].checkOk, c.checks[i]) << i;
        // A kept frame is its sync bytes, the LEN byte, the payload and the check byte; for the
        // poll that is 3 + 2 + 1 = 6.
        EXPECT_EQ(frames[i].bytes.size(),
                  static_cast<std::size_t>(c.syncCounts[i]) + 2 + c.payloads[i].size());
    }
    EXPECT_EQ(decoder.discardedBytes(), c.discarded);
}

// Three sync bytes, LEN 1, payload 0x80, and 0x80 again as the check byte, the payload sum modulo
// 256.
const Bytes kPoll = {0x55, 0x55, 0x55, 0x01, 0x80, 0x80};

// In block_select the check is 0xC0 + 0x07 = 0xC7, and in payload_may_hold_0x55 it is 0x55 + 0x55
// = 0xAA, so sync-valued bytes inside a payload stay payload. garbage_then_poll discards all six
// leading bytes, and two_sync_bytes_are_no_frame discards all five bytes of its short frame.
INSTANTIATE_TEST_SUITE_P(
    Streams, FrameDecoderStream,
    testing::Values(
        StreamCase{"poll", kPoll, {{0x80}}, {3}, {true}, 0},
        StreamCase{"five_sync_key", test::keyFrame(6, 5), {{0x06}}, {5}, {true}, 0},
        StreamCase{"block_select",
                   {0x55, 0x55, 0x55, 0x02, 0xC0, 0x07, 0xC7},
                   {{0xC0, 0x07}},
                   {3},
                   {true},
                   0},
        StreamCase{"bad_check", {0x55, 0x55, 0x55, 0x01, 0x80, 0x81}, {{0x80}}, {3}, {false}, 0},
        StreamCase{"garbage_then_poll",
                   joined({{0x00, 0x12, 0x55, 0x55, 0x34, 0xAA}, kPoll}),
                   {{0x80}},
                   {3},
                   {true},
                   6},
        StreamCase{"two_sync_bytes_are_no_frame",
                   joined({{0x55, 0x55, 0x01, 0x80, 0x80}, kPoll}),
                   {{0x80}},
                   {3},
                   {true},
                   5},
        StreamCase{"back_to_back",
                   joined({kPoll, test::keyFrame(13), kPoll}),
                   {{0x80}, {0x0D}, {0x80}},
                   {3, 3, 3},
                   {true, true, true},
                   0},
        StreamCase{"payload_may_hold_0x55",
                   {0x55, 0x55, 0x55, 0x02, 0x55, 0x55, 0xAA},
                   {{0x55, 0x55}},
                   {3},
                   {true},
                   0}),
    [](const testing::TestParamInfo<StreamCase>& p) { return p.param.name; });

// The kFirmwareBlockSize payload goes with LEN 0, so its frame is 3 sync bytes, LEN, 4096 payload
// bytes and the check: 4101 bytes. Filling it with i * 7 gives varied bytes, so the check byte
// sums real data.
TEST(FrameDecoder, LenZeroCarriesAFourKilobyteBlock) {
    Bytes data(kFirmwareBlockSize);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7);
    }
    FrameDecoder decoder;
    const auto frames = feed(decoder, test::commandFrame(data));
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].bytes.size(), 4101U);
    EXPECT_EQ(frames[0].payload, data);
    EXPECT_TRUE(frames[0].checkOk);
}

// Four bytes arrive at start and then nothing for 1100 ms; the decoder counts those four as
// discarded and decodes the poll that follows as a fresh frame stamped with the later time.
TEST(FrameDecoder, DropsAFrameLeftSilentForOverASecond) {
    FrameDecoder decoder;
    const Clock::time_point start{};
    EXPECT_TRUE(feed(decoder, {0x55, 0x55, 0x55, 0x01}, start).empty());
    const auto late = start + std::chrono::milliseconds(1100);
    const auto frames = feed(decoder, kPoll, late);
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].bytes, kPoll);
    EXPECT_EQ(frames[0].time, late);
    EXPECT_EQ(decoder.discardedBytes(), 4U);
}

// Each byte comes 900 ms after the last, so the poll spans 5.4 s, yet no single gap passes a
// second; the frame survives and carries the time of its final byte.
TEST(FrameDecoder, KeepsAFrameWhoseGapsStayUnderASecond) {
    FrameDecoder decoder;
    Clock::time_point at{};
    std::vector<ReceivedFrame> frames;
    for (const std::uint8_t b : kPoll) {
        at += std::chrono::milliseconds(900);
        if (auto frame = decoder.push(b, at)) {
            frames.push_back(*frame);
        }
    }
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].time, at);
}

}  // namespace
}  // namespace rcterm::sim
