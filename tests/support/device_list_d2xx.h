#pragma once

#include <vector>

#include "usb/d2xx.h"

namespace rcterm::test {

// The FTDI devices a test says are attached, as the device list calls tell them; nothing can be
// opened. The calls it answered are counted.
class DeviceListD2xx final : public D2xx {
  public:
    std::vector<FtDeviceInfo> devices;
    // What FT_GetDeviceInfoDetail answers for an index in the list.
    FT_STATUS detailStatus = FT_OK;
    int listCalls = 0;
    int detailCalls = 0;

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
};

// One attached device as the list reports it.
FtDeviceInfo Device(const std::string& serialNumber, std::uint32_t flags = 0);

}  // namespace rcterm::test
