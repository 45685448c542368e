#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "link/link_kind.h"

namespace rcterm {

class Transport;

// Command codes carried in one-byte command frames besides the front-panel keys.
inline constexpr std::uint8_t kCodePrepareUpdate = 0x64;
inline constexpr std::uint8_t kCodeGoOnline = 0x65;
inline constexpr std::uint8_t kCodeEnterBootLoader = 0x66;
inline constexpr std::uint8_t kCodeRestart = 0x67;
inline constexpr std::uint8_t kCodeDisplayPoll = 0x80;
inline constexpr std::uint8_t kCodeIdentityQuery = 0x81;
inline constexpr std::uint8_t kCodeBlockSelect = 0xC0;
inline constexpr std::uint8_t kCodeVerify = 0xCF;

inline constexpr std::uint8_t kSyncByte = 0x55;
inline constexpr std::size_t kFirmwareBlockSize = 4096;

// Sync run, LEN, payload, CHK (payload sum modulo 256). A 4096-byte payload is sent with LEN 0;
// payloads of other sizes must be 1 to 255 bytes long.
std::vector<std::uint8_t> CommandFrame(std::span<const std::uint8_t> payload, int syncCount = 3);

// One-byte command frame: the display poll, a key, or a control code.
std::vector<std::uint8_t> KeyFrame(LinkKind kind, std::uint8_t code);
std::vector<std::uint8_t> DisplayPollFrame(LinkKind kind);
std::vector<std::uint8_t> RestartFrame(LinkKind kind);
std::vector<std::uint8_t> IdentityQueryFrame();
std::vector<std::uint8_t> BlockSelectFrame(std::uint8_t blockId);
std::vector<std::uint8_t> DataFrame(std::span<const std::uint8_t, kFirmwareBlockSize> block);
std::vector<std::uint8_t> VerifyFrame();

// Writes the key frame for code in one write; the result is not looked at.
void SendKey(Transport& link, LinkKind kind, std::uint8_t code);

}  // namespace rcterm
