/*
 * ByteSum adds bytes into 32 bits, wrapping past its range; a header passes when it shows the tag
 * either plain or descrambled.
 */
#include "firmware/package_format.h"

#include <algorithm>

namespace rcterm {

std::uint32_t ByteSum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum += byte;
    }
    return sum;
}

bool HasHeaderTag(const PackageHeader& header) {
    return std::equal(kHeaderTag.begin(), kHeaderTag.end(), header.begin());
}

PackageHeader DescrambleHeader(PackageHeader header, std::uint8_t key) {
    for (std::uint8_t& byte : header) {
        // A zero byte ends descrambling, whether it was there already or the XOR just made it; the
        // bytes after it stay unchanged.
        if (byte == 0) {
            break;
        }
        byte = static_cast<std::uint8_t>(byte ^ key);
        if (byte == 0) {
            break;
        }
    }
    return header;
}

bool HeaderAccepted(const PackageHeader& header, std::uint8_t key) {
    return HasHeaderTag(header) || HasHeaderTag(DescrambleHeader(header, key));
}

}  // namespace rcterm
