#pragma once

#include <cstdint>
#include <optional>

#include "link/link_errors.h"

namespace rcterm {

class Transport;
struct Transfer;

// The identity reply (AA AA AA 02 FD 02 m c): the model byte m, or nothing when any of the
// 8 bytes is missing or wrong.
std::optional<std::uint8_t> ReadShortReply(Transport& link);

// True when the 6-byte acknowledge frame 55 55 55 01 06 06 arrives. received, when given, gets
// what the read brought (its count and status), so that silence and a failed line read apart.
bool WaitAck(Transport& link, int location = kNoLocation, Transfer* received = nullptr);

// True when a 9-byte sum reply arrives whose bytes 4..7 (little-endian) equal expectedSum.
bool WaitSum(Transport& link, std::uint32_t expectedSum, int location = kNoLocation,
             Transfer* received = nullptr);

}  // namespace rcterm
