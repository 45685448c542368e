/*
 * Runs one display poll and checks the reply field by field: three 0xAA sync bytes, LEN, its
 * complement NLEN, TYPE, STATUS, payload and a 16-bit SUM. ExchangeDisplayPoll purges the link,
 * writes the poll, then reads each field in order and stops at the first failure. A missing or
 * wrong sync run counts as ReplyLost, and any later failure as Discarded. The sync run and payload
 * go through Transport::LinkRead, while the small fields use the caller's reader when one is
 * given.
 */
#include "link/display_poll.h"

#include <array>
#include <vector>

#include "link/byte_order.h"
#include "link/command_frame.h"
#include "link/locations.h"
#include "link/transport.h"

namespace rcterm {

namespace {

constexpr std::uint8_t kReplySyncByte = 0xAA;
constexpr std::uint8_t kDisplayReplyType = 0x01;
// LEN counts TYPE and STATUS besides the payload.
constexpr std::uint16_t kLenOverhead = 2;

// True only when LinkRead delivered every byte asked for; a partial read counts as failure.
bool ReadAll(Transport& link, std::uint8_t* buffer, std::size_t count, int location) {
    return link.LinkRead(buffer, count, location).count == count;
}

bool ReadSync(Transport& link) {
    std::array<std::uint8_t, 3> sync{};
    if (!ReadAll(link, sync.data(), sync.size(), kLocPollSync)) {
        return false;
    }
    // Any of the three bytes other than 0xAA makes the reply lost rather than damaged.
    return sync[0] == kReplySyncByte && sync[1] == kReplySyncByte && sync[2] == kReplySyncByte;
}

bool ReadWord(const PollFieldRead& read, std::uint16_t& value, int location) {
    std::array<std::uint8_t, 2> bytes{};
    if (read(bytes.data(), bytes.size(), location) != bytes.size()) {
        return false;
    }
    value = ReadLe16(bytes, 0);
    return true;
}

std::uint16_t ReplySum(std::uint8_t type, std::uint8_t status,
                       std::span<const std::uint8_t> payload) {
    // The sum is built in unsigned and then cut to 16 bits: TYPE 1, STATUS 0xF8 and payload 10 20
    // give 0x0129.
    unsigned sum = type + status;
    for (std::uint8_t byte : payload) {
        sum += byte;
    }
    return static_cast<std::uint16_t>(sum);
}

constexpr std::uint8_t kUpdateMask = 0xF9;
constexpr std::uint8_t kUpdateAllowed = 0xF8;

}  // namespace

// 0xF9 keeps bits 0 and 3..7. Bits 1 and 2 are ignored, so 0xFA and 0xFC pass, while 0xF9 fails on
// bit 0.
bool UpdateAllowed(std::uint8_t statusByte) {
    return (statusByte & kUpdateMask) == kUpdateAllowed;
}

PollOutcome ExchangeDisplayPoll(Transport& link, LinkKind kind,
                                std::span<std::uint8_t, kReplyBufferSize> replyBuffer,
                                std::uint8_t& statusByte, const PollFieldRead& readField) {
    // Without a caller's reader, the fields are read through LinkRead like the sync run, keeping
    // only the count.
    const PollFieldRead read =
        readField ? readField : [&link](std::uint8_t* buffer, std::size_t count, int location) {
            return link.LinkRead(buffer, count, location).count;
        };
    // The purge drops leftovers of an earlier reply, such as the rest of one discarded for its
    // LEN, so the sync read starts on this reply.
    link.PurgeLink(kLocPollPurge);
    const std::vector<std::uint8_t> poll = DisplayPollFrame(kind);
    link.LinkWrite(poll.data(), poll.size(), kLocPollWrite);

    if (!ReadSync(link)) {
        return PollOutcome::ReplyLost;
    }
    std::uint16_t length = 0;
    if (!ReadWord(read, length, kLocPollLength)) {
        return PollOutcome::Discarded;
    }
    std::uint16_t lengthComplement = 0;
    if (!ReadWord(read, lengthComplement, kLocPollLengthComplement) ||
        lengthComplement != static_cast<std::uint16_t>(~length)) {
        return PollOutcome::Discarded;
    }
    std::uint8_t type = 0;
    if (read(&type, 1, kLocPollType) != 1 || type != kDisplayReplyType) {
        return PollOutcome::Discarded;
    }
    // STATUS lands in the caller's byte before the later checks, so it can hold the value of a
    // reply that is then discarded.
    if (read(&statusByte, 1, kLocPollStatus) != 1) {
        return PollOutcome::Discarded;
    }
    // LEN 2 means an empty payload and LEN 4098 fills the 4096-byte buffer. LEN 4099 is refused
    // before any payload is read.
    if (length < kLenOverhead || std::size_t{length} - kLenOverhead > replyBuffer.size()) {
        return PollOutcome::Discarded;
    }
    const std::size_t payloadSize = length - kLenOverhead;
    // The payload read passes kNoLocation (-1), the value LinkErrorMessage prints without a
    // location tag.
    if (!ReadAll(link, replyBuffer.data(), payloadSize, kNoLocation)) {
        return PollOutcome::Discarded;
    }
    std::uint16_t sum = 0;
    if (!ReadWord(read, sum, kLocPollSum)) {
        return PollOutcome::Discarded;
    }
    const auto payload = std::span<const std::uint8_t>(replyBuffer.data(), payloadSize);
    // SUM covers TYPE, STATUS and the payload but not LEN or NLEN. On a mismatch, the screen is
    // discarded although the buffer already holds its bytes.
    return sum == ReplySum(type, statusByte, payload) ? PollOutcome::ScreenReady
                                                      : PollOutcome::Discarded;
}

}  // namespace rcterm
