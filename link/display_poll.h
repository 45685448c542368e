#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "link/link_kind.h"

namespace rcterm {

class Transport;

inline constexpr std::size_t kReplyBufferSize = 4096;

// How one display poll ended. A transport that raises FT_Exception adds a fourth ending,
// which the caller turns into a link failure.
enum class PollOutcome {
    ScreenReady,  // a reply passed every check; its payload is in the reply buffer
    ReplyLost,    // no sync bytes, or other bytes in their place
    Discarded,    // a damaged reply; the buffer may hold part of it, no flag is raised
};

// The amplifier allows a firmware update when bits 3..7 of STATUS are set and bit 0 is clear.
bool UpdateAllowed(std::uint8_t statusByte);

// Purges the link, writes the display poll and reads and judges the reply. The payload goes to
// the start of replyBuffer and STATUS to statusByte; a reply whose LEN is below 2 or announces
// more than the buffer holds is discarded before its payload is read, and what it still sends
// is left to the purge of the next poll.
//
// readField reads LEN, NLEN, TYPE, STATUS and SUM when given; without it they are gathered
// like the sync run and the payload. It returns the bytes that came.
using PollFieldRead =
    std::function<std::size_t(std::uint8_t* buffer, std::size_t count, int location)>;
PollOutcome ExchangeDisplayPoll(Transport& link, LinkKind kind,
                                std::span<std::uint8_t, kReplyBufferSize> replyBuffer,
                                std::uint8_t& statusByte, const PollFieldRead& readField = {});

}  // namespace rcterm
