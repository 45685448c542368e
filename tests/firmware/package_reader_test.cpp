/*
 * Tests PackageReader from opening through reading blocks. Cases cover accepting plain and
 * scrambled headers by model and mode, the code and location of each kind of damage in both modes,
 * refusing files that cannot be opened or are not regular files, and opening names given as UTF-8.
 * Others check that after ValidatePackage the blocks come from what was checked rather than from
 * the file, when the file is closed, and that the package sum wraps.
 */
#include "firmware/package_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "firmware/file_name.h"
#include "firmware/package_builder.h"
#include "firmware/package_errors.h"
#include "firmware/upd_exception.h"
#include "package_files.h"
#include "platform/regular_file.h"
#include "support/fifo.h"

namespace rcterm {
namespace {

using test::FileIsOpen;
using test::PackageFiles;
using test::TestImage;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kModel = 0x12;
// As a model byte, XOR with kHeaderMask turns it into key 0, which descrambles nothing; the cases
// show only plain headers pass with it.
constexpr std::uint8_t kNoIdentityReply = kHeaderMask;

// The message of the Upd_Exception that the call raises, or "" when it raises none.
std::string Failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const Upd_Exception& error) {
        return error.what();
    }
    return "";
}

// Opens the package as the update does.
void Open(PackageReader& reader, const std::string& path, std::uint8_t headerKey, bool plainOnly) {
    reader.OpenPackage(RegularFile::Open(path), path, headerKey, plainOnly);
}

std::size_t BlockAt(int index) {
    // Offset of the index-th block's id byte; kBlockSize covers the id, the data and the block
    // sum.
    return kPackageHeaderSize + static_cast<std::size_t>(index) * kBlockSize;
}

struct HeaderCase {
    const char* name;
    Bytes header;
    std::uint8_t headerKey;
    bool plainOnly;
    bool accepted;
};

TEST(PackageReader, HeaderTest) {
    const PackageHeader scrambled = ScrambledHeader(kModel);
    const Bytes scrambledBytes(scrambled.begin(), scrambled.end());
    const auto key = static_cast<std::uint8_t>(kModel ^ kHeaderMask);
    // Plain headers pass with any key and any fifth byte, even in USB mode. Scrambled ones pass
    // only with the matching model and not in USB mode. A zero byte inside a scrambled header
    // stops descrambling, so the tag is never recovered.
    const HeaderCase cases[] = {
        {"plain, no identity reply", {'.', 'P', 'K', '1', 0}, kNoIdentityReply, false, true},
        {"plain, any model, any fifth byte", {'.', 'P', 'K', '1', 0x77}, 0x33, false, true},
        {"plain, usb", {'.', 'P', 'K', '1', 0}, kNoIdentityReply, true, true},
        {"scrambled, matching model", scrambledBytes, kModel, false, true},
        {"scrambled, other model", scrambledBytes, kModel + 1, false, false},
        {"scrambled, no identity reply", scrambledBytes, kNoIdentityReply, false, false},
        {"scrambled, usb", scrambledBytes, kModel, true, false},
        {"zero byte inside a scrambled header",
         {'.' ^ key, 'P' ^ key, 0x00, '1' ^ key, key},
         kModel,
         false,
         false},
        {"wrong tag", {'.', 'P', 'K', '2', 0}, kNoIdentityReply, false, false},
    };
    PackageFiles files;
    for (const HeaderCase& c : cases) {
        Bytes package = BuildPackage(TestImage(100));
        // Only the first five bytes are replaced, so the rest of the package stays valid.
        std::copy(c.header.begin(), c.header.end(), package.begin());
        const std::string path = files.Write("header.pk4", package);
        PackageReader reader;
        const std::string failure = Failure([&] {
            Open(reader, path, c.headerKey, c.plainOnly);
            // A 100-byte image makes one block, so an accepted header validates to 1.
            EXPECT_EQ(reader.ValidatePackage(), 1) << c.name;
        });
        // Every header refusal is the authentication message with no location, whatever the mode.
        EXPECT_EQ(failure, c.accepted ? "" : PackageErrorMessage(kPackageAuthError, path, 0, false))
            << c.name;
    }
}

struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    int code;
    int location;
};

TEST(PackageReader, ValidationFailures) {
    // Truncations give the read error with no location. An altered byte or block sum gives a
    // consistency error at 1519, and an altered package sum one at 1527. A package holding only a
    // header and the end marker gives a consistency error at 0.
    const DamageCase cases[] = {
        {"short header", [](Bytes& p) { p.resize(3); }, kPackageReadError, 0},
        {"no end marker", [](Bytes& p) { p.resize(BlockAt(3)); }, kPackageReadError, 0},
        {"block cut short", [](Bytes& p) { p.resize(BlockAt(1) + 100); }, kPackageReadError, 0},
        {"block sum cut short", [](Bytes& p) { p.resize(BlockAt(2) - 2); }, kPackageReadError, 0},
        {"package sum cut short", [](Bytes& p) { p.resize(p.size() - 1); }, kPackageReadError, 0},
        {"one data byte altered in the last block",
         [](Bytes& p) { p[BlockAt(2) + 1 + 4000] ^= 0x01; }, kPackageConsistencyError, 1519},
        {"block sum altered", [](Bytes& p) { p[BlockAt(1) + 4097] ^= 0x80; },
         kPackageConsistencyError, 1519},
        {"package sum altered", [](Bytes& p) { p.back() ^= 0x01; }, kPackageConsistencyError, 1527},
        {"end marker right after the header",
         [](Bytes& p) { p = {'.', 'P', 'K', '1', 0, 0xFF, 0, 0, 0, 0}; }, kPackageConsistencyError,
         0},
    };
    PackageFiles files;
    // Each damage is tried in both modes, since the location is shown only in the USB message.
    for (const bool usb : {false, true}) {
        for (const DamageCase& c : cases) {
            // Ten bytes short of three full blocks, so the last block has ten padding bytes.
            Bytes package = BuildPackage(TestImage(3 * kFirmwareBlockSize - 10));
            c.damage(package);
            const std::string path = files.Write("damaged.pk4", package);
            PackageReader reader;
            const std::string failure = Failure([&] {
                Open(reader, path, kNoIdentityReply, usb);
                reader.ValidatePackage();
            });
            // The usb flag selects whether the expected message carries the location.
            EXPECT_EQ(failure, PackageErrorMessage(c.code, path, c.location, usb)) << c.name;
            // Every failure leaves the file closed, without waiting for ClosePackage.
            EXPECT_FALSE(FileIsOpen(path)) << c.name;
        }
    }
}

TEST(PackageReader, UnopenableFileIsCodeZero) {
    PackageFiles files;
    const std::string path = files.Path("missing.pk4");
    PackageReader reader;
    // A missing file is code 0, the message for opening.
    EXPECT_EQ(Failure([&] { Open(reader, path, kNoIdentityReply, false); }),
              "I/O error while opening file:\n  " + path);
}

// The window hands the name over as UTF-8; the file opens by that name and the messages show
// it unchanged, whatever letters it has.
TEST(PackageReader, ANameWithAnyLettersOpensAndShowsAsGiven) {
    PackageFiles files;
    // Contains non-ASCII letters, to check that PathFromUtf8 and PathToUtf8 round-trip the name.
    const std::string name = files.Path("Endstufe-\u00e4\u00df-\u6ce2.pk4");
    WritePackageFile(PathFromUtf8(name), BuildPackage(TestImage(100)));
    EXPECT_TRUE(std::filesystem::is_regular_file(PathFromUtf8(name)));
    EXPECT_EQ(PathToUtf8(PathFromUtf8(name)), name);
    PackageReader reader;
    reader.OpenPackage(RegularFile::Open(PathFromUtf8(name)), PathFromUtf8(name), kNoIdentityReply,
                       false);
    EXPECT_EQ(reader.ValidatePackage(), 1);

    const std::string missing = files.Path("fehlt-\u00fc.pk4");
    EXPECT_EQ(Failure([&] {
                  reader.OpenPackage(RegularFile::Open(PathFromUtf8(missing)),
                                     PathFromUtf8(missing), kNoIdentityReply, false);
              }),
              "I/O error while opening file:\n  " + missing);
}

TEST(PackageReader, WhatIsNotARegularFileIsRefusedAtOnce) {
    PackageFiles files;
    // A FIFO, a folder and a character device are each refused with the open error, before
    // anything is read.
    const test::Fifo fifo(files.Path("fifo.pk4"));
    const std::string folder = files.Path("folder.pk4");
    std::filesystem::create_directory(folder);
    for (const std::string& path : {fifo.Path(), folder, std::string("/dev/null")}) {
        PackageReader reader;
        EXPECT_EQ(Failure([&] { Open(reader, path, kNoIdentityReply, false); }),
                  PackageErrorMessage(kPackageOpenError, path, 0, false));
    }
}

TEST(PackageReader, TransferPassGivesTheCheckedBlocksWhateverTheFileBecomes) {
    PackageFiles files;
    const Bytes image = TestImage(2 * kFirmwareBlockSize + 1);
    // Custom block ids, and a header scrambled for kModel.
    Bytes package = BuildPackage(image, {{0x30, 0x10, 0x20}, kModel});
    package.insert(package.end(), {0xAB, 0xCD, 0xEF});  // trailing bytes are never read
    const std::string path = files.Write("three.pk4", package);

    PackageReader reader;
    Open(reader, path, kModel, false);
    // 2*4096+1 bytes need three blocks.
    ASSERT_EQ(reader.ValidatePackage(), 3);
    // Another copy written over the checked one: shifted by a byte, so that its first block id
    // would be the end marker, and with other firmware.
    Bytes other = BuildPackage(TestImage(3 * kFirmwareBlockSize), {{0xFE, 0x01, 0x02}, kModel});
    // An 0xFF inserted right after the header would make the first block id read as the end
    // marker, if the file were read again.
    other.insert(other.begin() + kPackageHeaderSize, 0xFF);
    files.Write("three.pk4", other);
    // Validation left the file closed, so the blocks below come from what was checked.
    EXPECT_FALSE(FileIsOpen(path)) << "nothing is read from the file after the check";

    std::uint32_t total = 0;
    const std::uint8_t ids[] = {0x30, 0x10, 0x20};
    for (int i = 0; i < 3; ++i) {
        const PackageBlock& block = reader.ReadNextBlock();
        EXPECT_EQ(block.id, ids[i]);
        for (std::size_t j = 0; j < kFirmwareBlockSize; ++j) {
            const std::size_t at = static_cast<std::size_t>(i) * kFirmwareBlockSize + j;
            // Bytes past the end of the image are the 0xFF padding.
            ASSERT_EQ(block.data[j], at < image.size() ? image[at] : 0xFF) << i << ' ' << j;
        }
        EXPECT_EQ(block.sum, ByteSum(block.data));
        total += block.sum;
    }
    // The package sum is the 32-bit sum of the three block sums.
    EXPECT_EQ(reader.PackageSum(), total);
    // The end marker is not a block.
    EXPECT_EQ(Failure([&] { reader.ReadNextBlock(); }),
              PackageErrorMessage(kPackageReadError, path, 0, false));
    EXPECT_FALSE(FileIsOpen(path));
}

TEST(PackageReader, FileIsClosedByClosePackageAndByTheDestructor) {
    PackageFiles files;
    const std::string path = files.Write("one.pk4", BuildPackage(TestImage(10)));
    {
        PackageReader reader;
        Open(reader, path, kNoIdentityReply, false);
        EXPECT_TRUE(FileIsOpen(path));
        // Closing twice is allowed, and the reader can be opened again afterwards; the destructor
        // then closes that file.
        reader.ClosePackage();
        EXPECT_FALSE(FileIsOpen(path));
        reader.ClosePackage();
        Open(reader, path, kNoIdentityReply, false);
    }
    EXPECT_FALSE(FileIsOpen(path));
}

TEST(PackageReader, PackageSumWrapsModulo2To32) {
    // 4113 blocks of 0xFF bytes sum to 4113 * 1044480, just over 2^32.
    constexpr std::size_t kBlocks = 4113;
    PackageFiles files;
    const Bytes package = BuildPackage(Bytes(kBlocks * kFirmwareBlockSize, 0xFF));
    const std::string path = files.Write("large.pk4", package);
    PackageReader reader;
    Open(reader, path, kNoIdentityReply, false);
    EXPECT_EQ(reader.ValidatePackage(), static_cast<int>(kBlocks));
    const std::uint64_t total = std::uint64_t{kBlocks} * kFirmwareBlockSize * 255;
    ASSERT_GT(total, 0xFFFFFFFFu);
    // 4295946240 minus 2^32 gives 978944, the value the 32-bit sum must hold.
    EXPECT_EQ(reader.PackageSum(), static_cast<std::uint32_t>(total));
    // Default ids run 0 to 254 and start again; 0xFF stays the end marker.
    for (std::size_t i = 0; i < 256; ++i) {
        // Block 255 gets id 0 again, because 0xFF is kept for the end marker.
        EXPECT_EQ(reader.ReadNextBlock().id, i % 255) << i;
    }
}

}  // namespace
}  // namespace rcterm
