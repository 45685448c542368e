/*
 * Turns link status codes into message text and exceptions. LinkErrorText picks the table entry,
 * swapping in the two USB wordings for indexes 1 and 4. LinkErrorMessage appends a location tag,
 * and RaiseLinkError throws an FT_Exception carrying that message for a positive status.
 */
#include "link/link_errors.h"

#include <array>

#include "link/ft_exception.h"

namespace rcterm {

namespace {

// Indexes match the status constants: 1 is kStatusCantOpen, 4 is kStatusIoError, and the last, 21,
// is the aborted text.
constexpr std::array<const char*, kLinkErrorCount> kSerialTexts = {
    "FT_OK",
    "CAN'T OPEN SERIAL LINK...",
    "USB DEVICE NOT FOUND...",
    "FT_DEVICE_NOT_OPENED",
    "FATAL ERROR ON SERIAL LINK...",
    "FT_INSUFFICIENT_RESOURCES",
    "FT_INVALID_PARAMETER",
    "FT_INVALID_BAUD_RATE",
    "FT_DEVICE_NOT_OPENED_FOR_ERASE",
    "FT_DEVICE_NOT_OPENED_FOR_WRITE",
    "FT_FAILED_TO_WRITE_DEVICE",
    "FT_EEPROM_READ_FAILED",
    "FT_EEPROM_WRITE_FAILED",
    "FT_EEPROM_ERASE_FAILED",
    "FT_EEPROM_NOT_PRESENT",
    "FT_EEPROM_NOT_PROGRAMMED",
    "FT_INVALID_ARGS",
    "FT_NOT_SUPPORTED",
    "FT_OTHER_ERROR",
    "FT_DEVICE_LIST_NOT_READY",
    "FT_UNKNOWN_ERROR",
    "PROCESS ABORTED...",
};

}  // namespace

std::string LinkErrorText(LinkKind kind, int index) {
    if (index < 0 || index >= kLinkErrorCount) {
        // Negative and too-large indexes both land on 21, PROCESS ABORTED...
        index = kLinkErrorCount - 1;
    }
    if (kind == LinkKind::Usb) {
        if (index == kStatusCantOpen) {
            return "CAN'T OPEN USB LINK...";
        }
        if (index == kStatusIoError) {
            return "FATAL ERROR ON USB LINK...";
        }
    }
    return kSerialTexts[static_cast<std::size_t>(index)];
}

std::string LinkErrorMessage(LinkKind kind, int status, int location) {
    // kStatusAborted (1000) is clamped to 21 here; a negative status passes on to LinkErrorText,
    // which maps it to 21 as well.
    const std::string text =
        LinkErrorText(kind, status < kLinkErrorCount ? status : kLinkErrorCount - 1);
    if (location < 0) {
        return text;
    }
    // Status 4 with location 12 on USB gives "FATAL ERROR ON USB LINK...  #[12]".
    return text + "  #[" + std::to_string(location) + "]";
}

void RaiseLinkError(LinkKind kind, int status, int location) {
    // Status 0 is FT_OK, and negative statuses are let through as well, so neither throws.
    if (status <= 0) {
        return;
    }
    throw FT_Exception(LinkErrorMessage(kind, status, location));
}

}  // namespace rcterm
