#include <gtest/gtest.h>

#include "firmware/package_builder.h"
#include "firmware/package_format.h"
#include "firmware/package_reader.h"

namespace rcterm {
namespace {

TEST(PackageHeader, DescramblingStopsAtAZeroByteAndAfterAByteThatTurnsZero) {
    constexpr std::uint8_t k = 0x21;
    // Already zero: that byte and everything after it stay as they are.
    EXPECT_EQ(DescrambleHeader({0x10, 0x20, 0x00, 0x30, 0x40}, k),
              (PackageHeader{0x10 ^ k, 0x20 ^ k, 0x00, 0x30, 0x40}));
    // Turns zero: XORed, and nothing after it.
    EXPECT_EQ(DescrambleHeader({0x10, k, 0x30, 0x40, 0x50}, k),
              (PackageHeader{0x10 ^ k, 0x00, 0x30, 0x40, 0x50}));
    // Never past the fifth byte.
    EXPECT_EQ(DescrambleHeader({0x01, 0x02, 0x03, 0x04, 0x05}, k),
              (PackageHeader{0x01 ^ k, 0x02 ^ k, 0x03 ^ k, 0x04 ^ k, 0x05 ^ k}));
}

TEST(PackageHeader, ScrambledHeaderIsDescrambledWholeByItsModelsKey) {
    for (const std::uint8_t model : std::initializer_list<std::uint8_t>{0x00, 0x12, 0x99, 0xFF}) {
        const auto key = static_cast<std::uint8_t>(model ^ kHeaderMask);
        const PackageHeader header = ScrambledHeader(model);
        EXPECT_FALSE(HasHeaderTag(header)) << int{model};
        // The fifth byte is the one that turns zero.
        EXPECT_EQ(DescrambleHeader(header, key), (PackageHeader{'.', 'P', 'K', '1', 0}))
            << int{model};
        EXPECT_FALSE(HeaderAccepted(header, static_cast<std::uint8_t>(key ^ 1))) << int{model};
        EXPECT_FALSE(HeaderAccepted(header, 0)) << int{model};
    }
}

TEST(PackageHeader, ModelsWhoseKeyCannotHideTheTagAreRefused) {
    // Key zero would leave the header plain; a key equal to a tag byte would turn it into zero.
    for (const std::uint8_t key : std::initializer_list<std::uint8_t>{0x00, '.', 'P', 'K', '1'}) {
        EXPECT_THROW(ScrambledHeader(static_cast<std::uint8_t>(key ^ kHeaderMask)),
                     std::invalid_argument)
            << int{key};
    }
}

}  // namespace
}  // namespace rcterm
