#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "firmware/package_file.h"
#include "firmware/package_format.h"

namespace rcterm {

// The header mask: the key the update starts from and XORs in again before the header test, so
// that without an identity reply the key is neutral and only a plain header passes.
inline constexpr std::uint8_t kHeaderMask = 0x5A;

// One data block of a package, as the transfer pass hands it to the boot loader.
struct PackageBlock {
    std::uint8_t id = 0;
    std::array<std::uint8_t, kFirmwareBlockSize> data{};
    std::uint32_t sum = 0;
};

// Reads one .pk4 package for one update: header test, validation pass, transfer pass.
// Every failure raises Upd_Exception and closes the file; the destructor closes it too.
class PackageReader {
  public:
    // file is the package at path as the platform opened it, or null when it could not be
    // opened as a regular file. plainHeaderOnly selects the USB program's rules: plain header
    // only, and messages that carry their location number.
    void OpenPackage(std::unique_ptr<PackageFile> file, const std::filesystem::path& path,
                     std::uint8_t headerKey, bool plainHeaderOnly);

    // Checks every block sum and the package sum and returns the block count; a package without
    // blocks is refused so that the boot loader is never entered. The checked blocks are kept
    // and the file is closed: whatever happens to the file afterwards, the transfer sends
    // exactly what was checked.
    int ValidatePackage();

    // The next checked block in file order; call it at most as many times as ValidatePackage
    // counted. The reference stays valid until the package is closed or opened again.
    const PackageBlock& ReadNextBlock();

    // The package sum; known after ValidatePackage.
    std::uint32_t PackageSum() const { return packageSum_; }

    // Closes the file and lets go of the checked blocks.
    void ClosePackage();

  private:
    // Closes the file, then raises the package error.
    [[noreturn]] void Fail(int code, int location = 0);
    void ReadExactly(std::uint8_t* bytes, std::size_t count);
    std::uint32_t ReadSum();

    std::string path_;
    std::unique_ptr<PackageFile> file_;
    bool usbFormat_ = false;
    std::vector<PackageBlock> blocks_;
    std::size_t blocksRead_ = 0;
    bool validated_ = false;
    std::uint32_t packageSum_ = 0;
};

}  // namespace rcterm
