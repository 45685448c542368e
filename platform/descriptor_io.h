#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rcterm {

// What a non-blocking read or write on a descriptor did.
struct IoResult {
    std::size_t count = 0;  // bytes moved; 0 with neither flag: nothing could move now
    bool ended = false;     // the peer closed its side (read only)
    std::string error;      // non-empty: the system's reason for a failure
};

IoResult ReadSome(int fd, std::uint8_t* buffer, std::size_t size);
IoResult WriteSome(int fd, const std::uint8_t* bytes, std::size_t count);
// As WriteSome, on a socket: a peer that left gives an error, never SIGPIPE.
IoResult SendSome(int fd, const std::uint8_t* bytes, std::size_t count);
void CloseDescriptor(int fd);

// One descriptor of a wait, what it waits for and what it saw.
struct WaitEntry {
    int fd = -1;  // negative: ignored
    bool wantRead = false;
    bool wantWrite = false;
    bool readable = false;  // also set on a hang-up or an error, so that the read reports it
    bool writable = false;
    bool hungUp = false;  // hang-up or error: a waiter that does not read must not wait again
};

// Waits until one of the entries is ready or the timeout passes (none: no limit). Throws
// std::runtime_error when the system cannot wait.
void WaitDescriptors(std::vector<WaitEntry>& entries,
                     std::optional<std::chrono::milliseconds> timeout);

}  // namespace rcterm
