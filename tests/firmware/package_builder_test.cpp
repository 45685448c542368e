/*
 * Pins the exact bytes BuildPackage produces: a 5-byte header, then blocks of one id byte, 4096
 * data bytes and a 4-byte sum, and finally an 0xFF end marker and a 4-byte package sum. It also
 * checks default and given block ids, and the inputs the builder refuses.
 */
#include "firmware/package_builder.h"

#include <gtest/gtest.h>

#include "package_files.h"

namespace rcterm {
namespace {

using test::TestImage;

TEST(PackageBuilder, OneByteImageGivesThisExactLayout) {
    const std::vector<std::uint8_t> package = BuildPackage(std::vector<std::uint8_t>{0x01});
    // Header 5, one block 4101, end marker 1, package sum 4.
    ASSERT_EQ(package.size(), 5u + 4101u + 1u + 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(package.begin(), package.begin() + 7),
              (std::vector<std::uint8_t>{'.', 'P', 'K', '1', 0x00, 0x00, 0x01}));
    // The rest of the block's data is filled with 0xFF.
    for (std::size_t i = 7; i < kPackageHeaderSize + 1 + kFirmwareBlockSize; ++i) {
        ASSERT_EQ(package[i], 0xFF) << "padding at " << i;
    }
    // 1 + 4095 * 0xFF = 0x000FEF02, least significant byte first; the package sum is the same.
    const std::vector<std::uint8_t> tail = {0x02, 0xEF, 0x0F, 0x00, 0xFF, 0x02, 0xEF, 0x0F, 0x00};
    // Block sum, then the 0xFF end marker, then the package sum, which equals the block sum
    // because there is only one block.
    EXPECT_EQ(std::vector<std::uint8_t>(package.end() - 9, package.end()), tail);
}

TEST(PackageBuilder, SplitsIntoBlocksWithGivenOrDefaultIds) {
    const auto blockIds = [](const std::vector<std::uint8_t>& package) {
        std::vector<std::uint8_t> ids;
        // Subtracting 10 (header 5, end marker 1, package sum 4) leaves whole 4101-byte blocks.
        for (std::size_t i = 0; i < (package.size() - 10) / 4101; ++i) {
            ids.push_back(package[5 + i * 4101]);
        }
        return ids;
    };
    EXPECT_EQ(BuildPackage(TestImage(kFirmwareBlockSize)).size(), 5u + 4101u + 5u);
    // One byte past a full block starts a second block; default ids count from 0.
    EXPECT_EQ(blockIds(BuildPackage(TestImage(4097))), (std::vector<std::uint8_t>{0, 1}));
    // Given ids are used as they are, in order, including 0xFE.
    EXPECT_EQ(blockIds(BuildPackage(TestImage(3 * kFirmwareBlockSize), {{9, 0, 0xFE}, {}})),
              (std::vector<std::uint8_t>{9, 0, 0xFE}));
}

TEST(PackageBuilder, RefusesWhatCannotBeAPackage) {
    EXPECT_THROW(BuildPackage(std::vector<std::uint8_t>{}), std::invalid_argument);
    // 5000 bytes need two blocks but only one id is given.
    EXPECT_THROW(BuildPackage(TestImage(5000), {{1}, {}}), std::invalid_argument);
    // 0xFF is refused as a block id.
    EXPECT_THROW(BuildPackage(TestImage(5000), {{1, 0xFF}, {}}), std::invalid_argument);
    EXPECT_THROW(WritePackageFile("/nonexistent-folder/x.pk4", std::vector<std::uint8_t>{1}),
                 std::runtime_error);
}

}  // namespace
}  // namespace rcterm
