#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "usb/d2xx.h"

namespace rcterm::test {

// A D2XX library in front of another: every call goes through, and the calls that change the
// device's state (open, close, settings, lines, purge, port cycle) are recorded with their
// arguments and the time they were made, e.g. "FT_SetTimeouts 3000 3000". Reads and writes
// are not recorded: the simulator on the far end sees those.
class WatchedD2xx final : public D2xx {
  public:
    struct Call {
        std::string text;
        std::chrono::steady_clock::time_point time;
    };

    explicit WatchedD2xx(D2xx& inner) : inner_(inner) {}

    std::vector<Call> Calls() const;
    // The texts of the calls recorded so far, in order.
    std::vector<std::string> Texts() const;
    void Clear();
    // From now on a call whose text starts with prefix answers status without reaching the
    // library (it is still recorded).
    void Fail(std::string prefix, FT_STATUS status);

    FT_STATUS FT_Open(int deviceNumber, FT_HANDLE* handle) override;
    FT_STATUS FT_OpenEx(const std::string& serialNumber, std::uint32_t flags,
                        FT_HANDLE* handle) override;
    FT_STATUS FT_Close(FT_HANDLE handle) override;
    FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, std::uint32_t count,
                      std::uint32_t* bytesRead) override;
    FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, std::uint32_t count,
                       std::uint32_t* bytesWritten) override;
    FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask) override;
    FT_STATUS FT_ResetDevice(FT_HANDLE handle) override;
    FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) override;
    FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                        std::uint8_t stopBits, std::uint8_t parity) override;
    FT_STATUS FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl, std::uint8_t xon,
                                std::uint8_t xoff) override;
    FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                             std::uint32_t writeTimeoutMs) override;
    FT_STATUS FT_SetDtr(FT_HANDLE handle) override;
    FT_STATUS FT_ClrDtr(FT_HANDLE handle) override;
    FT_STATUS FT_SetRts(FT_HANDLE handle) override;
    FT_STATUS FT_ClrRts(FT_HANDLE handle) override;
    FT_STATUS FT_SetResetPipeRetryCount(FT_HANDLE handle, std::uint32_t count) override;
    FT_STATUS FT_CyclePort(FT_HANDLE handle) override;
    FT_STATUS FT_CreateDeviceInfoList(std::uint32_t* deviceCount) override;
    FT_STATUS FT_GetDeviceInfoDetail(std::uint32_t index, FtDeviceInfo* info) override;
    void CancelTransfers(FT_HANDLE handle) override { inner_.CancelTransfers(handle); }
    void AllowTransfers(FT_HANDLE handle) override { inner_.AllowTransfers(handle); }

  private:
    // Records the call and makes it unless a failure is set for it.
    template <typename Make>
    FT_STATUS Record(std::string text, Make call);

    D2xx& inner_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::vector<std::pair<std::string, FT_STATUS>> failures_;
};

}  // namespace rcterm::test
