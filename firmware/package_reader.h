#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "firmware/package_format.h"

namespace rcterm {

// The header mask: the key the update starts from and XORs in again before the header test, so
// that without an identity reply the key is neutral and only a plain header passes.
inline constexpr std::uint8_t kHeaderMask = 0x5A;

// One data block of a package, as the transfer pass hands it to the boot loader.
struct PackageBlock {
    std::uint8_t id = 0;
    std::array<std::uint8_t, kBlockDataSize> data{};
    std::uint32_t sum = 0;
};

// Reads one .pk4 package for one update: header test, validation pass, transfer pass.
// Every failure raises Upd_Exception and closes the file; the destructor closes it too.
class PackageReader {
  public:
    // plainHeaderOnly selects the USB program's rules: plain header only, and messages that carry
    // their location number.
    void OpenPackage(const std::string& path, std::uint8_t headerKey, bool plainHeaderOnly);

    // Checks every block sum and the package sum, rewinds to the first block and returns the
    // block count; a package without blocks is refused so that the boot loader is never entered.
    int ValidatePackage();

    // The next block in file order; call it at most as many times as ValidatePackage counted.
    PackageBlock ReadNextBlock();

    // The package sum; known after ValidatePackage.
    std::uint32_t PackageSum() const { return packageSum_; }

    void ClosePackage();

  private:
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };

    // Closes the file, then raises the package error.
    [[noreturn]] void Fail(int code, int location = 0);
    void ReadExactly(std::uint8_t* bytes, std::size_t count);
    std::uint32_t ReadSum();

    std::string path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    bool usbFormat_ = false;
    int blockCount_ = 0;
    int blocksRead_ = 0;
    bool validated_ = false;
    std::uint32_t packageSum_ = 0;
};

}  // namespace rcterm
