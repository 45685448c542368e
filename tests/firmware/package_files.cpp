/*
 * Helpers for the firmware tests: PackageFiles writes package bytes into its own temp folder,
 * TestImage makes image bytes that vary within and between blocks, and FileIsOpen searches this
 * process's open descriptors for a file.
 */
#include "package_files.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "link/command_frame.h"

namespace rcterm::test {

PackageFiles::PackageFiles() : folder_("rcterm-pk") {}

std::string PackageFiles::Path(const std::string& name) const {
    return (folder_.Path() / name).string();
}

std::string PackageFiles::Write(const std::string& name,
                                const std::vector<std::uint8_t>& bytes) const {
    const std::string path = Path(name);
    // trunc lets a test write over a file of the same name with new content.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Checked after writing, so both a failed open and a failed write throw.
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

std::vector<std::uint8_t> TestImage(std::size_t size) {
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i) {
        // With 4096-byte blocks, byte 0 of block 0 is 0, but byte 0 of block 1 (i = 4096) is
        // 4096*7+1 mod 256 = 1.
        image[i] = static_cast<std::uint8_t>(i * 7 + i / kFirmwareBlockSize);
    }
    return image;
}

bool FileIsOpen(const std::string& path) {
    // canonical throws if the path does not exist.
    const std::filesystem::path target = std::filesystem::canonical(path);
    std::error_code error;
    // Reading /proc/self/fd needs Linux; if it cannot be read, the error is swallowed and the loop
    // finds nothing, giving false.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) == target) {
            return true;
        }
    }
    return false;
}

}  // namespace rcterm::test
