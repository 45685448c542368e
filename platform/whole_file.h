#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace rcterm {

// Whole files for the command line: read at once, replaced at once. Every failure throws
// std::runtime_error with the path and the system's reason, e.g.
// "cannot read image.bin: Is a directory".

// The bytes of a regular file; anything else (a folder, a FIFO, a device) is refused unopened.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);

// True when both paths name one existing file (the same device and inode), whatever the names.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Writes a temporary file beside path and renames it over path: a write that fails leaves path
// as it was and no temporary file behind.
void ReplaceWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace rcterm
