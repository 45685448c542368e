#pragma once

#include <filesystem>
#include <memory>

#include "firmware/package_file.h"

namespace rcterm {

// A regular file opened for reading. A FIFO, a directory or a device is refused at once: opening
// one of those could block for ever or touch the device (a serial port raises its DTR line).
class RegularFile final : public PackageFile {
  public:
    // Null when the path cannot be opened or does not name a regular file.
    static std::unique_ptr<RegularFile> Open(const std::filesystem::path& path);

    ~RegularFile() override;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    std::size_t Read(std::uint8_t* bytes, std::size_t count) override;

  private:
    explicit RegularFile(int fd) : fd_(fd) {}

    int fd_;
};

}  // namespace rcterm
