/*
 * Builds the command frames sent to the amplifier. CommandFrame lays out the sync run, LEN,
 * payload and checksum, and each other builder wraps it around a fixed payload. KeyFrame uses the
 * sync count of the link kind, while the block select and data frames keep the default run of
 * three. SendKey writes one key frame to a Transport.
 */
#include "link/command_frame.h"

#include <array>
#include <stdexcept>

#include "link/transport.h"

namespace rcterm {

std::vector<std::uint8_t> CommandFrame(std::span<const std::uint8_t> payload, int syncCount) {
    // A 4096-byte block is the only payload above 255 that is accepted, since LEN 0 stands for it;
    // an empty payload is refused because LEN 0 is already taken.
    if (payload.empty() || (payload.size() > 255 && payload.size() != kFirmwareBlockSize)) {
        throw std::invalid_argument("command frame payload must be 1 to 255 or 4096 bytes");
    }
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(syncCount), kSyncByte);
    frame.reserve(frame.size() + payload.size() + 2);
    // LEN is one byte, so 4096 is written as 0; a two-byte block select gets LEN 2.
    frame.push_back(
        static_cast<std::uint8_t>(payload.size() == kFirmwareBlockSize ? 0 : payload.size()));
    std::uint8_t check = 0;
    for (std::uint8_t byte : payload) {
        frame.push_back(byte);
        // CHK is the payload sum wrapped at 256: payload C0 05 gives 0xC5, and 0xFF plus 0x02
        // gives 0x01. Sync bytes and LEN are not summed.
        check = static_cast<std::uint8_t>(check + byte);
    }
    frame.push_back(check);
    return frame;
}

std::vector<std::uint8_t> KeyFrame(LinkKind kind, std::uint8_t code) {
    const std::array<std::uint8_t, 1> payload = {code};
    // The display poll on USB becomes 55 55 55 55 55 01 80 80: five sync bytes, LEN 1, the code
    // and its own sum.
    return CommandFrame(payload, KeyFrameSyncCount(kind));
}

std::vector<std::uint8_t> DisplayPollFrame(LinkKind kind) {
    return KeyFrame(kind, kCodeDisplayPoll);
}

std::vector<std::uint8_t> RestartFrame(LinkKind kind) {
    return KeyFrame(kind, kCodeRestart);
}

std::vector<std::uint8_t> IdentityQueryFrame() {
    // Identity query and verify use the serial sync run of three, whatever kind of link is in use.
    return KeyFrame(LinkKind::Serial, kCodeIdentityQuery);
}

std::vector<std::uint8_t> BlockSelectFrame(std::uint8_t blockId) {
    const std::array<std::uint8_t, 2> payload = {kCodeBlockSelect, blockId};
    return CommandFrame(payload);
}

std::vector<std::uint8_t> DataFrame(std::span<const std::uint8_t, kFirmwareBlockSize> block) {
    return CommandFrame(block);
}

std::vector<std::uint8_t> VerifyFrame() {
    return KeyFrame(LinkKind::Serial, kCodeVerify);
}

void SendKey(Transport& link, LinkKind kind, std::uint8_t code) {
    const std::vector<std::uint8_t> frame = KeyFrame(kind, code);
    link.LinkWrite(frame.data(), frame.size());
}

}  // namespace rcterm
