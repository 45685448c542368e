/*
 * Reads one package in three stages that share file_, blocks_ and validated_. OpenPackage reads
 * and tests the five-byte header. ValidatePackage then reads every block and the trailing package
 * sum into memory and closes the file. ReadNextBlock hands out the kept blocks in file order.
 * Every failure goes through Fail, which closes the package before it throws, so a reader that has
 * thrown holds neither a file nor blocks.
 */
#include "firmware/package_reader.h"

#include <limits>
#include <span>

#include "firmware/file_name.h"
#include "firmware/package_errors.h"
#include "firmware/upd_exception.h"
#include "link/byte_order.h"

namespace rcterm {

void PackageReader::OpenPackage(std::unique_ptr<PackageFile> file,
                                const std::filesystem::path& path, std::uint8_t headerKey,
                                bool plainHeaderOnly) {
    // Reusing a reader for a second package first drops the previous file and blocks.
    ClosePackage();
    // path_ and usbFormat_ are set before the null check, so that even the open error names this
    // package and uses its message format.
    path_ = PathToUtf8(path);
    usbFormat_ = plainHeaderOnly;
    validated_ = false;
    packageSum_ = 0;
    file_ = std::move(file);
    if (!file_) {
        Fail(kPackageOpenError);
    }
    PackageHeader header{};
    ReadExactly(header.data(), header.size());
    // The key is XORed with kHeaderMask once more, so a caller passing kHeaderMask itself tests
    // with key 0. The USB rules skip descrambling entirely and want the tag in the plain bytes.
    const bool accepted =
        plainHeaderOnly
            ? HasHeaderTag(header)
            : HeaderAccepted(header, static_cast<std::uint8_t>(headerKey ^ kHeaderMask));
    if (!accepted) {
        Fail(kPackageAuthError);
    }
}

int PackageReader::ValidatePackage() {
    if (!file_) {
        Fail(kPackageReadError);
    }
    std::vector<PackageBlock> blocks;
    std::uint32_t runningSum = 0;
    for (;;) {
        PackageBlock block;
        ReadExactly(&block.id, 1);
        if (block.id == kEndMarker) {
            break;
        }
        // The cap keeps the count returnable as int; the check runs before any more of the block
        // is read.
        if (blocks.size() == static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            Fail(kPackageReadError);
        }
        ReadExactly(block.data.data(), block.data.size());
        block.sum = ReadSum();
        // Both sides wrap modulo 2^32, so a block whose stored sum differs only by overflow still
        // matches.
        if (ByteSum(block.data) != block.sum) {
            Fail(kPackageConsistencyError, kBlockSumLocation);
        }
        // The package sum is the wrapped sum of the block sums: block sums 0x10 and 0x20 need a
        // trailing 0x30.
        runningSum += block.sum;
        blocks.push_back(block);
    }
    // The four bytes after the end marker are the package sum; nothing after them is read.
    const std::uint32_t packageSum = ReadSum();
    if (packageSum != runningSum) {
        Fail(kPackageConsistencyError, kPackageSumLocation);
    }
    // A package without blocks would leave nothing to send; refuse it before the boot loader.
    if (blocks.empty()) {
        Fail(kPackageConsistencyError);
    }
    // Nothing is read from the file again: a copy being written over it now cannot reach the
    // boot loader.
    file_.reset();
    blocks_ = std::move(blocks);
    blocksRead_ = 0;
    validated_ = true;
    packageSum_ = packageSum;
    return static_cast<int>(blocks_.size());
}

const PackageBlock& PackageReader::ReadNextBlock() {
    // Past the checked blocks lies the end marker, never a block to send.
    if (!validated_ || blocksRead_ >= blocks_.size()) {
        Fail(kPackageReadError);
    }
    // The value is returned and then advanced, so the first call yields blocks_[0].
    return blocks_[blocksRead_++];
}

void PackageReader::ClosePackage() {
    file_.reset();
    blocks_.clear();
    // Frees the capacity of the kept blocks instead of only emptying the vector.
    blocks_.shrink_to_fit();
    blocksRead_ = 0;
    validated_ = false;
}

void PackageReader::Fail(int code, int location) {
    ClosePackage();
    throw Upd_Exception(PackageErrorMessage(code, path_, location, usbFormat_));
}

void PackageReader::ReadExactly(std::uint8_t* bytes, std::size_t count) {
    // Any short read, including the end of the file, is a read error; a partial read is not
    // retried.
    if (file_->Read(bytes, count) != count) {
        Fail(kPackageReadError);
    }
}

std::uint32_t PackageReader::ReadSum() {
    std::array<std::uint8_t, 4> bytes{};
    ReadExactly(bytes.data(), bytes.size());
    // The four bytes are decoded by ReadLe32 from offset 0.
    return ReadLe32(bytes, 0);
}

}  // namespace rcterm
