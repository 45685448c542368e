#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace rcterm::test {

// A fresh folder for one test's package files; removed with everything in it at the end.
class PackageFiles {
  public:
    PackageFiles();

    // Writes the bytes to a file of the folder and returns its full path.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::string Path(const std::string& name) const;

  private:
    TempFolder folder_;
};

// An image of the given size whose bytes differ from block to block and within a block.
std::vector<std::uint8_t> TestImage(std::size_t size);

// True when this process holds a descriptor open on the file.
bool FileIsOpen(const std::string& path);

}  // namespace rcterm::test
