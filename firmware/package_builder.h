#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "firmware/package_format.h"

namespace rcterm {

// What BuildPackage makes besides the blocks themselves.
struct PackageBuildOptions {
    // One id per block; empty gives 0, 1, 2 ... 254 and then 0 again (0xFF is the end marker).
    std::vector<std::uint8_t> blockIds;
    // Scramble the header for this model byte; without it the header is plain.
    std::optional<std::uint8_t> scrambleModel;
};

// The header that a reader accepts when the amplifier answers with this model byte. Throws
// std::invalid_argument when that model's key cannot hide the tag (a byte would turn zero, or
// the key is zero and the header would stay plain).
PackageHeader ScrambledHeader(std::uint8_t model);

// A whole package from a firmware image: 4096-byte blocks (the last padded with 0xFF), block
// sums, end marker and package sum. Throws std::invalid_argument for an empty image or block
// ids that do not fit.
std::vector<std::uint8_t> BuildPackage(std::span<const std::uint8_t> image,
                                       const PackageBuildOptions& options = {});

// Writes the bytes to a new file; throws std::runtime_error naming the path when that fails.
void WritePackageFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace rcterm
