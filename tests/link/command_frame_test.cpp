/*
 * Tests the frame builders. Each frame begins with 0x55 sync bytes, then a length byte, the
 * payload, and a one-byte sum of the payload. USB key, poll and restart frames carry five sync
 * bytes; all other frames carry three. CommandFrame rejects empty payloads and payloads over 255
 * bytes. DataFrame carries a whole firmware block with length byte 0. SendKey hands its frame to
 * the transport in a single write.
 */
#include "link/command_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <stdexcept>

#include "support/memory_transport.h"

namespace rcterm {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CommandFrame, OneByteFramesOfBothPrograms) {
    // Key 0x05 gives three sync bytes, length 1, payload 0x05 and check 0x05; the check is the sum
    // of the payload alone.
    EXPECT_EQ(KeyFrame(LinkKind::Serial, 0x05), (Bytes{0x55, 0x55, 0x55, 0x01, 0x05, 0x05}));
    // The serial display poll is the same frame as a key frame for code 0x80.
    EXPECT_EQ(KeyFrame(LinkKind::Serial, 0x80), DisplayPollFrame(LinkKind::Serial));
    EXPECT_EQ(DisplayPollFrame(LinkKind::Usb),
              (Bytes{0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x80, 0x80}));
    EXPECT_EQ(RestartFrame(LinkKind::Usb), (Bytes{0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x67, 0x67}));
    EXPECT_EQ(RestartFrame(LinkKind::Serial), (Bytes{0x55, 0x55, 0x55, 0x01, 0x67, 0x67}));
    // The boot-loader frames keep three sync bytes in both programs.
    EXPECT_EQ(IdentityQueryFrame(), (Bytes{0x55, 0x55, 0x55, 0x01, 0x81, 0x81}));
    EXPECT_EQ(VerifyFrame(), (Bytes{0x55, 0x55, 0x55, 0x01, 0xCF, 0xCF}));
}

TEST(CommandFrame, BlockSelectCheckWrapsModulo256) {
    // The check is 0xC0 + 0x45 = 0x105, of which the low byte 0x05 is kept.
    EXPECT_EQ(BlockSelectFrame(0x45), (Bytes{0x55, 0x55, 0x55, 0x02, 0xC0, 0x45, 0x05}));
}

TEST(CommandFrame, DataFrameCarriesTheBlockWithLengthZero) {
    std::array<std::uint8_t, kFirmwareBlockSize> block{};
    std::iota(block.begin(), block.end(), std::uint8_t{0});
    // Setting byte 7 to 0xFF breaks the plain ramp so that a misplaced byte changes the sum.
    block[7] = 0xFF;
    const Bytes frame = DataFrame(block);
    // 3 sync bytes, 1 length byte, the block and 1 check byte make 4101, which puts
    // kFirmwareBlockSize at 4096.
    ASSERT_EQ(frame.size(), 4101u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), (Bytes{0x55, 0x55, 0x55, 0x00}));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), frame.begin() + 4));
    const unsigned sum = std::accumulate(block.begin(), block.end(), 0u);
    EXPECT_EQ(frame.back(), static_cast<std::uint8_t>(sum));
}

TEST(CommandFrame, RefusesPayloadsThatHaveNoLength) {
    EXPECT_THROW(CommandFrame({}), std::invalid_argument);
    const Bytes tooLong(256, 1);
    // 256 bytes cannot be expressed in the one-byte length field.
    EXPECT_THROW(CommandFrame(tooLong), std::invalid_argument);
}

TEST(SendKey, WritesTheWholeFrameInOneWrite) {
    test::MemoryTransport link;
    SendKey(link, LinkKind::Usb, 0x0B);
    EXPECT_EQ(link.written(), (Bytes{0x55, 0x55, 0x55, 0x55, 0x55, 0x01, 0x0B, 0x0B}));
}

}  // namespace
}  // namespace rcterm
