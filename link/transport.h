#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/link_errors.h"

namespace rcterm {

// Result of a link read or write: bytes moved and the status of the last platform call
// (kStatusOk, or kStatusIoError when that call failed).
struct Transfer {
    std::size_t count = 0;
    int status = kStatusOk;
};

// The amplifier link as the protocol code sees it: a COM port, a pseudo-terminal or a USB device.
// A frame written by one thread goes out whole and is never discarded by a purge that another
// thread does at the same moment. The location numbers name the calling step; a transport that
// raises FT_Exception on failures puts them into its message, the serial one ignores them.
class Transport {
  public:
    virtual ~Transport();

    virtual bool IsOpen() const = 0;

    // Gathers partial reads until count bytes arrived or one read moved nothing.
    virtual Transfer LinkRead(std::uint8_t* buffer, std::size_t count,
                              int location = kNoLocation) = 0;

    virtual Transfer LinkWrite(const std::uint8_t* buffer, std::size_t count,
                               int location = kNoLocation) = 0;

    // Discards whatever waits in both directions; calls in progress are not aborted.
    virtual void PurgeLink(int location = kNoLocation) = 0;

    // The amplifier's power-on line: high for one second, then low again. Blocks.
    virtual void PulseDtr() = 0;
    // Empty when PulseDtr() moves the line; else why it cannot, for the user (a network server
    // that passes raw bytes has no way to the line).
    virtual std::string PowerLineUnavailable() const;

    // Cuts short the reads, writes and pulses in progress on other threads, and every later one
    // until AllowTransfers(): each returns at once with what it moved so far. Lets a thread that
    // stops a user of the link go on without waiting for the line.
    virtual void CancelTransfers() = 0;
    virtual void AllowTransfers() = 0;

    // Cuts short the calls in progress and closes once none of them uses the link any more.
    virtual void Close() = 0;
};

}  // namespace rcterm
