#pragma once

#include <cstdint>

namespace rcterm::sim {

// Payload codes of the one-byte command frames, besides the key codes 1 to 31.
namespace code {
inline constexpr std::uint8_t kUpdateAhead = 0x64;  // an update is about to start
inline constexpr std::uint8_t kOnline = 0x65;       // the terminal went online
inline constexpr std::uint8_t kEnterLoader = 0x66;  // enter the boot loader
inline constexpr std::uint8_t kRestart = 0x67;      // leave the boot loader
inline constexpr std::uint8_t kDisplayPoll = 0x80;  // send the screen
inline constexpr std::uint8_t kIdentity = 0x81;     // send the model byte
inline constexpr std::uint8_t kBlockSelect = 0xC0;  // followed by the block id
inline constexpr std::uint8_t kVerify = 0xCF;       // send the package sum
}  // namespace code

// Front-panel key codes, plain and combined with a held modifier.
namespace key {
inline constexpr std::uint8_t kInput = 1;
inline constexpr std::uint8_t kBandMinus = 2;
inline constexpr std::uint8_t kBandPlus = 3;
inline constexpr std::uint8_t kAnt = 4;
inline constexpr std::uint8_t kLMinus = 5;
inline constexpr std::uint8_t kLPlus = 6;
inline constexpr std::uint8_t kCMinus = 7;
inline constexpr std::uint8_t kCPlus = 8;
inline constexpr std::uint8_t kTune = 9;
inline constexpr std::uint8_t kOff = 10;
inline constexpr std::uint8_t kPower = 11;
inline constexpr std::uint8_t kDisplay = 12;
inline constexpr std::uint8_t kOperate = 13;
inline constexpr std::uint8_t kCat = 14;
inline constexpr std::uint8_t kMinus = 15;
inline constexpr std::uint8_t kPlus = 16;
inline constexpr std::uint8_t kSet = 17;
inline constexpr std::uint8_t kOperateTune = 18;
inline constexpr std::uint8_t kDisplayInput = 19;
inline constexpr std::uint8_t kDisplayCPlus = 21;
inline constexpr std::uint8_t kPowerCMinus = 24;
inline constexpr std::uint8_t kPowerCPlus = 25;
inline constexpr std::uint8_t kCatCMinus = 26;
inline constexpr std::uint8_t kCatCPlus = 27;
inline constexpr std::uint8_t kPowerLMinus = 28;
inline constexpr std::uint8_t kPowerLPlus = 29;
inline constexpr std::uint8_t kCatLMinus = 30;
inline constexpr std::uint8_t kCatLPlus = 31;
}  // namespace key

}  // namespace rcterm::sim
