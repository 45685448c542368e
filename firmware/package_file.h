#pragma once

#include <cstddef>
#include <cstdint>

namespace rcterm {

// A package file opened for reading, as the platform opens it: only a regular file, and
// opening it never blocks.
class PackageFile {
  public:
    virtual ~PackageFile();

    // Reads up to count bytes and returns how many arrived; fewer only at the end of the file
    // or after a read error.
    virtual std::size_t Read(std::uint8_t* bytes, std::size_t count) = 0;
};

}  // namespace rcterm
