#pragma once

#include <cstddef>
#include <cstdint>

namespace rcterm::sim {

// The serial line behind a Com Port server: where the client's data goes and what its settings
// commands change. Values are those of the Com Port Control Option.
class ComPortDevice {
  public:
    virtual ~ComPortDevice() = default;

    // Data from the client for the amplifier.
    virtual void write(const std::uint8_t* bytes, std::size_t count) = 0;
    // Each applies what it can of the request (0 only asks) and returns the setting in effect.
    virtual std::uint32_t setBaudRate(std::uint32_t rate) = 0;
    virtual std::uint8_t setDataSize(std::uint8_t size) = 0;
    virtual std::uint8_t setParity(std::uint8_t parity) = 0;
    virtual std::uint8_t setStopSize(std::uint8_t stopSize) = 0;
    // Discards the bytes from the amplifier not yet sent to the client, those for the amplifier
    // not yet given to it, or both.
    virtual void purge(bool fromDevice, bool toDevice) = 0;
    // Every SET-CONTROL value received, queries included, in arrival order.
    virtual void control(std::uint8_t value) = 0;
};

}  // namespace rcterm::sim
