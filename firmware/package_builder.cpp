/*
 * Builds update packages from firmware images: a header, plain or scrambled for one model, then
 * each 4096-byte block as its id, its data padded with 0xFF and a little-endian 32-bit byte sum,
 * then the end marker and the sum of all block sums. ScrambledHeader derives its key from the
 * model byte and the header mask and refuses keys that would stop descrambling early.
 * WritePackageFile stores the finished bytes.
 */
#include "firmware/package_builder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "firmware/file_name.h"
#include "firmware/package_reader.h"

namespace rcterm {

namespace {

// Lowest byte first: 0x12345678 goes out as 78 56 34 12.
void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::string Hex(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

}  // namespace

PackageHeader ScrambledHeader(std::uint8_t model) {
    const auto key = static_cast<std::uint8_t>(model ^ kHeaderMask);
    // XOR with a zero key would leave every tag byte as it was.
    if (key == 0) {
        throw std::invalid_argument("model byte " + Hex(model) +
                                    " equals the header mask: its header would stay plain");
    }
    // Descrambling XORs byte by byte until a byte turns zero; the tag bytes must all survive
    // and the fifth byte, the key itself, is the one that turns zero.
    PackageHeader header{};
    for (std::size_t i = 0; i < kHeaderTag.size(); ++i) {
        if (kHeaderTag[i] == key) {
            throw std::invalid_argument("model byte " + Hex(model) +
                                        " cannot scramble the header: its key " + Hex(key) +
                                        " would turn a tag byte into zero");
        }
        header[i] = static_cast<std::uint8_t>(kHeaderTag[i] ^ key);
    }
    header[4] = key;
    return header;
}

std::vector<std::uint8_t> BuildPackage(std::span<const std::uint8_t> image,
                                       const PackageBuildOptions& options) {
    if (image.empty()) {
        throw std::invalid_argument("the firmware image is empty");
    }
    // Rounds up: a 5000-byte image gives (5000 + 4095) / 4096 = 2 blocks.
    const std::size_t blockCount = (image.size() + kFirmwareBlockSize - 1) / kFirmwareBlockSize;
    // Empty ids mean generated ones; given ids must match the block count exactly.
    if (!options.blockIds.empty() && options.blockIds.size() != blockCount) {
        throw std::invalid_argument("the image has " + std::to_string(blockCount) + " blocks but " +
                                    std::to_string(options.blockIds.size()) +
                                    " block ids were given");
    }
    // Generated ids never reach the marker, so only given ids can fail here.
    if (std::find(options.blockIds.begin(), options.blockIds.end(), kEndMarker) !=
        options.blockIds.end()) {
        throw std::invalid_argument("block id 0xFF is the end marker");
    }

    std::vector<std::uint8_t> out;
    // The extra 5 bytes hold the end marker and the four-byte package sum.
    out.reserve(kPackageHeaderSize + blockCount * kBlockSize + 5);
    const PackageHeader header = options.scrambleModel ? ScrambledHeader(*options.scrambleModel)
                                                       : PackageHeader{'.', 'P', 'K', '1', 0};
    out.insert(out.end(), header.begin(), header.end());

    std::uint32_t packageSum = 0;
    for (std::size_t i = 0; i < blockCount; ++i) {
        // Generated ids skip the marker by wrapping: block 255 gets id 0 again.
        out.push_back(options.blockIds.empty() ? static_cast<std::uint8_t>(i % kEndMarker)
                                               : options.blockIds[i]);
        const std::size_t start = i * kFirmwareBlockSize;
        // Only the last block can be short: for 5000 bytes, block 1 takes 5000 - 4096 = 904 bytes.
        const std::size_t length = std::min(kFirmwareBlockSize, image.size() - start);
        const std::size_t dataStart = out.size();
        out.insert(out.end(), image.begin() + static_cast<std::ptrdiff_t>(start),
                   image.begin() + static_cast<std::ptrdiff_t>(start + length));
        // Grows only a short block; the sum below covers the 0xFF padding as well.
        out.resize(dataStart + kFirmwareBlockSize, 0xFF);
        const std::uint32_t blockSum =
            ByteSum(std::span<const std::uint8_t>(out).subspan(dataStart, kFirmwareBlockSize));
        AppendLe32(out, blockSum);
        // Adds the block sums, wrapping past 32 bits.
        packageSum += blockSum;
    }
    // The marker stands where the next block's id would be.
    out.push_back(kEndMarker);
    AppendLe32(out, packageSum);
    return out;
}

void WritePackageFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // Truncation replaces any file already at the path.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw std::runtime_error("cannot create " + PathToUtf8(path));
    }
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the data, so a failed write shows in the state tested next.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write " + PathToUtf8(path));
    }
}

}  // namespace rcterm
