#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "usb/d2xx.h"

namespace rcterm::test {

// A D2XX library that records each call with its arguments ("FT_SetBaudRate 115200",
// "FT_Write 55 55 01", "FT_Read 3") and answers from a script: the attached devices by serial
// number, a status for the nth call of a name, and the bytes each FT_Read hands out. Every call
// on a handle it did not give out, or on one already closed, is recorded as "bad handle".
class RecordingD2xx final : public D2xx {
  public:
    static constexpr std::size_t kMaxDevices = 8;

    explicit RecordingD2xx(std::vector<std::string> serialNumbers = {"AMP00001"});

    // The nth call (from 1) of name answers status; nth 0 means every call of name.
    void Fail(const std::string& name, int nth, FT_STATUS status);
    // One FT_Read each: it hands out up to its count of the chunk's bytes, the rest stays for
    // the next read; an empty chunk is a read that brings nothing. With no chunk left every
    // read brings nothing, as a silent line does after its time-out.
    void QueueRead(std::vector<std::uint8_t> chunk);

    std::vector<std::string> Calls() const;
    // The calls whose name is one of names, in order.
    std::vector<std::string> CallsOf(const std::vector<std::string>& names) const;
    // Everything written, in order.
    std::vector<std::uint8_t> Written() const;
    bool IsOpen(std::size_t device) const;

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

  private:
    // Records the call and gives its scripted status; the lock is held.
    FT_STATUS Record(const std::string& name, const std::string& arguments);
    // Records the call on handle: FT_INVALID_HANDLE for a handle that is not open.
    FT_STATUS OnHandle(FT_HANDLE handle, const std::string& name, const std::string& arguments);
    FT_STATUS OpenDevice(std::size_t device, FT_STATUS status, FT_HANDLE* handle);

    mutable std::mutex mutex_;
    std::vector<std::string> serialNumbers_;
    std::array<int, kMaxDevices> tags_{};
    std::array<bool, kMaxDevices> open_{};
    std::vector<std::string> calls_;
    std::map<std::string, int> counts_;
    std::map<std::pair<std::string, int>, FT_STATUS> failures_;
    std::deque<std::vector<std::uint8_t>> reads_;
    std::vector<std::uint8_t> written_;
};

}  // namespace rcterm::test
