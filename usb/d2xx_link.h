#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "link/transport.h"
#include "usb/d2xx.h"

namespace rcterm {

// rcterm-usb's link: one open D2XX device. Every call that is given a location number is
// tested and raises FT_Exception with the USB program's message; the others fail silently.
// A transfer's status is the D2XX status of its last call.
class D2xxLink final : public Transport {
  public:
    // Takes over the open handle; Close (or the destructor) gives it back to the library.
    D2xxLink(D2xx& library, FT_HANDLE handle);
    ~D2xxLink() override;

    bool IsOpen() const override;
    // FT_Read after FT_Read until count bytes are in or one read brings nothing.
    Transfer LinkRead(std::uint8_t* buffer, std::size_t count, int location = kNoLocation) override;
    // A single FT_Read: returns once count bytes are in or the read time-out has passed.
    Transfer ReadOnce(std::uint8_t* buffer, std::size_t count, int location = kNoLocation);
    Transfer LinkWrite(const std::uint8_t* buffer, std::size_t count,
                       int location = kNoLocation) override;
    // FT_Purge of both buffers.
    void PurgeLink(int location = kNoLocation) override;
    // Reads and drops chunks of up to 512 bytes until a read brings nothing, so it lasts at
    // least one read time-out: the boot loader's leftovers are gone, whatever their pace.
    void DrainLink(int location);
    // The power-on pulse: DTR low and RTS high for one second, then back to DTR high and RTS
    // low, the state the connect left. Results are not looked at.
    void PulseDtr() override;
    void SetTimeouts(std::chrono::milliseconds read, std::chrono::milliseconds write,
                     int location = kNoLocation);
    // A fixed wait of the procedure on this link; cut short like a transfer. False when cut.
    bool Pause(std::chrono::milliseconds pause);
    // Resets the device's USB port, untested: after a link failure it may come back usable.
    void CyclePort();

    // A read or write already inside the library, every later one and the wait of a pulse
    // return at once until AllowTransfers.
    void CancelTransfers() override;
    void AllowTransfers() override;
    // FT_Close, which also ends a read or write in progress on another thread.
    void Close() override;

  private:
    FT_HANDLE Handle() const { return handle_.load(); }
    bool Cancelled() const { return cancelled_.load(); }

    D2xx& library_;
    std::atomic<FT_HANDLE> handle_;
    std::atomic<bool> cancelled_{false};
    // Wakes the waits of a pulse or of the procedure when transfers are cut short.
    std::mutex waitMutex_;
    std::condition_variable waitWake_;
};

}  // namespace rcterm
