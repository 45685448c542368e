#include "usb/usb_firmware_flasher.h"

#include <array>
#include <cstddef>
#include <utility>

#include "firmware/package_reader.h"
#include "link/locations.h"
#include "usb/d2xx_link.h"

namespace rcterm {

namespace {

// The boot loader needs this long after a damaged data block before it listens again.
constexpr std::chrono::milliseconds kDataRetryWait{500};

struct Piece {
    std::size_t size;  // 0: whatever is left of the frame
    int location;
};

// The pieces each frame is written in, with the location that names each write.
std::array<Piece, 3> PiecesOf(FlashFrame which) {
    switch (which) {
        case FlashFrame::BlockSelect:
            return {{{5, kLocBlockSelectHead}, {1, kLocBlockSelectId}, {1, kLocBlockSelectCheck}}};
        case FlashFrame::Data:
            return {{{4, kLocDataHead}, {4096, kLocDataBlock}, {1, kLocDataCheck}}};
        case FlashFrame::Verify:
            return {{{0, kLocVerifyWrite}, {0, kNoLocation}, {0, kNoLocation}}};
        case FlashFrame::Restart:
            return {{{0, kLocRestartWrite}, {0, kNoLocation}, {0, kNoLocation}}};
    }
    return {};
}

}  // namespace

UsbFirmwareFlasher::UsbFirmwareFlasher(D2xxLink& link, FlashJob job, FlashReport& report,
                                       Sleep sleep)
    : FirmwareFlasher(link, std::move(job), report), usb_(link), sleep_(std::move(sleep)) {}

// No identity query: only a plain header passes, so the key stays neutral.
std::uint8_t UsbFirmwareFlasher::QueryHeaderKey() {
    usb_.DrainLink(kLocDrain);
    return kHeaderMask;
}

void UsbFirmwareFlasher::ClearAfterFailedAttempt(bool dataBlock) {
    usb_.DrainLink(kLocDrain);
    if (dataBlock) {
        sleep_(kDataRetryWait);
    }
}

void UsbFirmwareFlasher::WriteFrame(const std::vector<std::uint8_t>& frame, FlashFrame which) {
    std::size_t offset = 0;
    for (const Piece& piece : PiecesOf(which)) {
        if (offset >= frame.size()) {
            break;
        }
        const std::size_t rest = frame.size() - offset;
        const std::size_t size = piece.size == 0 || piece.size > rest ? rest : piece.size;
        usb_.LinkWrite(frame.data() + offset, size, piece.location);
        offset += size;
    }
}

}  // namespace rcterm
