#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rcterm {

// The files of one event log: the current file, written at its end, and its older copies,
// numbered from 1 (the newest). The platform decides where they are. Every call throws
// std::runtime_error naming the file and the system's reason.
class LogFiles {
  public:
    virtual ~LogFiles() = default;

    // The current file, as the user finds it.
    virtual std::string Name() const = 0;
    // The current file's size in bytes; 0 while there is none.
    virtual std::uint64_t Size() = 0;
    // Appends to the current file, making it (and its folder) when missing.
    virtual void Append(std::string_view text) = 0;
    // Copy `from` becomes copy `to`, replacing it; 0 is the current file. A missing `from` is
    // no error.
    virtual void Move(int from, int to) = 0;
};

}  // namespace rcterm
