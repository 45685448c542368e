#include "firmware/package_reader.h"

#include <limits>
#include <span>

#include "firmware/package_errors.h"
#include "firmware/upd_exception.h"
#include "link/byte_order.h"

namespace rcterm {

void PackageReader::FileCloser::operator()(std::FILE* file) const {
    std::fclose(file);
}

void PackageReader::OpenPackage(const std::string& path, std::uint8_t headerKey,
                                bool plainHeaderOnly) {
    ClosePackage();
    path_ = path;
    usbFormat_ = plainHeaderOnly;
    blockCount_ = 0;
    blocksRead_ = 0;
    validated_ = false;
    packageSum_ = 0;
    file_.reset(std::fopen(path.c_str(), "rb"));
    if (!file_) {
        Fail(kPackageOpenError);
    }
    PackageHeader header{};
    ReadExactly(header.data(), header.size());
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
    int count = 0;
    std::uint32_t runningSum = 0;
    std::array<std::uint8_t, kBlockDataSize> data{};
    for (;;) {
        std::uint8_t marker = 0;
        ReadExactly(&marker, 1);
        if (marker == kEndMarker) {
            break;
        }
        if (count == std::numeric_limits<int>::max()) {
            Fail(kPackageReadError);
        }
        ++count;
        ReadExactly(data.data(), data.size());
        const std::uint32_t blockSum = ReadSum();
        if (ByteSum(data) != blockSum) {
            Fail(kPackageConsistencyError, kBlockSumLocation);
        }
        runningSum += blockSum;
    }
    const std::uint32_t packageSum = ReadSum();
    if (packageSum != runningSum) {
        Fail(kPackageConsistencyError, kPackageSumLocation);
    }
    // A package without blocks would leave nothing to send; refuse it before the boot loader.
    if (count == 0) {
        Fail(kPackageConsistencyError);
    }
    if (std::fseek(file_.get(), static_cast<long>(kPackageHeaderSize), SEEK_SET) != 0) {
        Fail(kPackageReadError);
    }
    blockCount_ = count;
    blocksRead_ = 0;
    validated_ = true;
    packageSum_ = packageSum;
    return count;
}

PackageBlock PackageReader::ReadNextBlock() {
    // Past the validated blocks lies the end marker, never a block to send.
    if (!file_ || !validated_ || blocksRead_ >= blockCount_) {
        Fail(kPackageReadError);
    }
    PackageBlock block;
    ReadExactly(&block.id, 1);
    ReadExactly(block.data.data(), block.data.size());
    block.sum = ReadSum();
    ++blocksRead_;
    return block;
}

void PackageReader::ClosePackage() {
    file_.reset();
}

void PackageReader::Fail(int code, int location) {
    ClosePackage();
    throw Upd_Exception(PackageErrorMessage(code, path_, location, usbFormat_));
}

void PackageReader::ReadExactly(std::uint8_t* bytes, std::size_t count) {
    if (std::fread(bytes, 1, count, file_.get()) != count) {
        Fail(kPackageReadError);
    }
}

std::uint32_t PackageReader::ReadSum() {
    std::array<std::uint8_t, 4> bytes{};
    ReadExactly(bytes.data(), bytes.size());
    return ReadLe32(bytes, 0);
}

}  // namespace rcterm
