/*
 * Tests ExchangeDisplayPoll against replies built in memory. DisplayReply encodes a reply as three
 * 0xAA sync bytes, a 16-bit little-endian length and its complement, type 0x01, the status byte,
 * the payload, and a 16-bit little-endian sum. Every poll must purge the link once and write the
 * poll frame. A good reply fills the reply buffer and the status byte. Silence or bad sync gives
 * ReplyLost, and any later defect gives Discarded. Guard bytes after the buffer expose writes past
 * its end.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "link/command_frame.h"
#include "link/display_poll.h"
#include "support/memory_transport.h"

// Judging a display reply byte by byte; timing and real lines are covered over a pseudo-terminal.
namespace rcterm {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes DisplayReply(std::uint8_t status, const Bytes& payload) {
    // The length counts the type and status bytes as well as the payload, so 360 screen bytes give
    // 362.
    const auto len = static_cast<std::uint16_t>(payload.size() + 2);
    // 362 is 0x016A, and its complement is 0xFE95; StandardReplyHasLength362 checks these four
    // bytes.
    const auto nlen = static_cast<std::uint16_t>(~len);
    Bytes reply = {0xAA,
                   0xAA,
                   0xAA,
                   static_cast<std::uint8_t>(len),
                   static_cast<std::uint8_t>(len >> 8),
                   static_cast<std::uint8_t>(nlen),
                   static_cast<std::uint8_t>(nlen >> 8),
                   0x01,
                   status};
    // The sum covers type, status and payload, but not the sync or length fields.
    unsigned sum = 0x01u + status;
    for (std::uint8_t byte : payload) {
        reply.push_back(byte);
        sum += byte;
    }
    reply.push_back(static_cast<std::uint8_t>(sum));
    // Only the low 16 bits of the sum are sent, low byte first.
    reply.push_back(static_cast<std::uint8_t>(sum >> 8));
    return reply;
}

Bytes Screen(std::uint8_t fill) {
    return Bytes(360, fill);
}

// The reply buffer sits between guard bytes so that a write past its end shows.
struct Buffers {
    // The first kReplyBufferSize bytes are the reply buffer, and the 64 after it are guards. All
    // bytes start as 0xEE.
    std::array<std::uint8_t, kReplyBufferSize + 64> memory{};
    // The status starts at 0x11, so a stored reply status is visible.
    std::uint8_t status = 0x11;

    Buffers() { memory.fill(0xEE); }
    std::span<std::uint8_t, kReplyBufferSize> reply() {
        return std::span<std::uint8_t, kReplyBufferSize>(memory.data(), kReplyBufferSize);
    }
    bool guardIntact() const {
        return std::all_of(memory.begin() + kReplyBufferSize, memory.end(),
                           [](std::uint8_t b) { return b == 0xEE; });
    }
};

PollOutcome Poll(const Bytes& incoming, Buffers& buffers, LinkKind kind = LinkKind::Serial) {
    test::MemoryTransport link(incoming);
    // The span covers only the buffer part of memory, so the guards stay outside what the exchange
    // may write.
    const PollOutcome outcome = ExchangeDisplayPoll(link, kind, buffers.reply(), buffers.status);
    EXPECT_EQ(link.purges(), 1);
    EXPECT_EQ(link.written(), DisplayPollFrame(kind));
    return outcome;
}

TEST(DisplayPoll, GoodReplyLandsInBufferAndStatus) {
    Buffers buffers;
    Bytes payload = Screen(0x21);
    // 359 bytes of 0x21 plus 301 bytes of 0xFF, together with type and status, sum to 88851. Only
    // 88851 − 65536 = 23315 is sent, so the receiver must compare 16-bit sums.
    payload[359] = 0xFF;  // many 0xFF bytes make the sum wrap past 65536
    Bytes big(300, 0xFF);
    payload.insert(payload.end(), big.begin(), big.end());
    const Bytes reply = DisplayReply(0xF8, payload);
    EXPECT_EQ(Poll(reply, buffers, LinkKind::Usb), PollOutcome::ScreenReady);
    EXPECT_EQ(buffers.status, 0xF8);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), buffers.memory.begin()));
    // The payload is 660 bytes long, and the byte right after it must still be 0xEE.
    EXPECT_EQ(buffers.memory[payload.size()], 0xEE) << "nothing written past the payload";
}

TEST(DisplayPoll, StandardReplyHasLength362) {
    const Bytes reply = DisplayReply(0xF8, Screen(0));
    EXPECT_EQ(reply[3], 0x6A);
    EXPECT_EQ(reply[4], 0x01);
    EXPECT_EQ(reply[5], 0x95);
    EXPECT_EQ(reply[6], 0xFE);
}

struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    PollOutcome expected;
};

class DisplayPollDamage : public testing::TestWithParam<DamageCase> {};

// Each damage is applied to a good 360-byte reply, and the guard bytes must survive every case.
TEST_P(DisplayPollDamage, IsJudgedAsTheFrameRulesSay) {
    Bytes reply = DisplayReply(0xF8, Screen(0x22));
    GetParam().damage(reply);
    Buffers buffers;
    EXPECT_EQ(Poll(reply, buffers), GetParam().expected);
    EXPECT_TRUE(buffers.guardIntact());
}

// Failures up to and including the sync bytes count as ReplyLost; any defect after three good sync
// bytes counts as Discarded, whether it is a cut, a wrong complement, a wrong type or a wrong sum.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayPollDamage,
    testing::Values(
        DamageCase{"Silence", [](Bytes& r) { r.clear(); }, PollOutcome::ReplyLost},
        DamageCase{"TwoSyncBytes", [](Bytes& r) { r.resize(2); }, PollOutcome::ReplyLost},
        DamageCase{"WrongSync", [](Bytes& r) { r[1] = 0xAB; }, PollOutcome::ReplyLost},
        DamageCase{"LengthCut", [](Bytes& r) { r.resize(4); }, PollOutcome::Discarded},
        DamageCase{"ComplementCut", [](Bytes& r) { r.resize(6); }, PollOutcome::Discarded},
        DamageCase{"ComplementWrong", [](Bytes& r) { r[6] ^= 0x01; }, PollOutcome::Discarded},
        DamageCase{"TypeTwo", [](Bytes& r) { r[7] = 0x02; }, PollOutcome::Discarded},
        DamageCase{"TypeMissing", [](Bytes& r) { r.resize(7); }, PollOutcome::Discarded},
        DamageCase{"StatusMissing", [](Bytes& r) { r.resize(8); }, PollOutcome::Discarded},
        DamageCase{"PayloadCut", [](Bytes& r) { r.resize(200); }, PollOutcome::Discarded},
        DamageCase{"SumCut", [](Bytes& r) { r.pop_back(); }, PollOutcome::Discarded},
        DamageCase{"SumLowBit", [](Bytes& r) { r[r.size() - 2] ^= 0x01; }, PollOutcome::Discarded},
        DamageCase{"SumHighBit", [](Bytes& r) { r.back() ^= 0x80; }, PollOutcome::Discarded},
        DamageCase{"PayloadByte", [](Bytes& r) { r[100] ^= 0x10; }, PollOutcome::Discarded},
        DamageCase{"StatusByte", [](Bytes& r) { r[8] ^= 0x04; }, PollOutcome::Discarded}),
    [](const testing::TestParamInfo<DamageCase>& p) { return p.param.name; });

TEST(DisplayPoll, EmptyPayloadIsAGoodReply) {
    Buffers buffers;
    // An empty payload gives length 2, just type and status. The status is stored and the buffer
    // stays untouched.
    EXPECT_EQ(Poll(DisplayReply(0x7F, {}), buffers), PollOutcome::ScreenReady);
    EXPECT_EQ(buffers.status, 0x7F);
    EXPECT_EQ(buffers.memory[0], 0xEE);
}

TEST(DisplayPoll, LengthsOutsideTheBufferAreDiscardedUnread) {
    // 0 and 1 are shorter than type plus status. 4099 and 0xFFFF are rejected as too large for the
    // buffer. Each complement is correct, so only the length itself is judged, and the 5000 filler
    // bytes make sure data is there to be read.
    for (std::uint16_t len :
         {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{4099}, std::uint16_t{0xFFFF}}) {
        const auto nlen = static_cast<std::uint16_t>(~len);
        Bytes reply = {0xAA,
                       0xAA,
                       0xAA,
                       static_cast<std::uint8_t>(len),
                       static_cast<std::uint8_t>(len >> 8),
                       static_cast<std::uint8_t>(nlen),
                       static_cast<std::uint8_t>(nlen >> 8),
                       0x01,
                       0xF8};
        reply.insert(reply.end(), 5000, 0x33);
        Buffers buffers;
        EXPECT_EQ(Poll(reply, buffers), PollOutcome::Discarded) << "LEN " << len;
        // memory[0] still holding 0xEE shows that no payload byte was stored.
        EXPECT_EQ(buffers.memory[0], 0xEE) << "LEN " << len << ": payload stored";
        EXPECT_TRUE(buffers.guardIntact());
    }
}

TEST(DisplayPoll, LargestPayloadFillsTheBufferExactly) {
    Buffers buffers;
    const Bytes payload(kReplyBufferSize, 0x42);
    // A payload of exactly kReplyBufferSize bytes is accepted, so the size limit is inclusive.
    EXPECT_EQ(Poll(DisplayReply(0xF8, payload), buffers), PollOutcome::ScreenReady);
    EXPECT_EQ(buffers.memory[kReplyBufferSize - 1], 0x42);
    EXPECT_TRUE(buffers.guardIntact());
}

TEST(DisplayPoll, DiscardedReplyKeepsWhatItAlreadyStored) {
    Buffers buffers;
    Bytes reply = DisplayReply(0xF0, Screen(0x30));
    // Only the high sum byte is corrupted. The status and payload already written stay in the
    // buffers even though the reply is discarded.
    reply.back() ^= 0xFF;
    EXPECT_EQ(Poll(reply, buffers), PollOutcome::Discarded);
    EXPECT_EQ(buffers.status, 0xF0);
    EXPECT_EQ(buffers.memory[0], 0x30);
}

}  // namespace
}  // namespace rcterm
