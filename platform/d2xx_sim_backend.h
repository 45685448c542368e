#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/d2xx_tty_device.h"
#include "usb/d2xx.h"

namespace rcterm {

// The FTDI devices of a folder, for tests and the demo: each entry SERIAL is a link to a tty
// (the simulator's pseudo-terminal) and is the device with that serial number; an entry
// SERIAL.flags holding a number gives its flags word. The folder is read anew by every open and
// device list, so devices come and go as their entries do; they are listed in order of names.
class D2xxSimBackend final : public D2xx {
  public:
    // What FT_GetDeviceInfoDetail reports as the type, id and description of every device.
    static constexpr std::uint32_t kDeviceType = 5;  // FT_DEVICE_232R
    static constexpr std::uint32_t kDeviceId = 0x04036001;
    static constexpr const char* kDescription = "FT232R USB UART";

    explicit D2xxSimBackend(std::filesystem::path folder);
    ~D2xxSimBackend() override;  // closes what is still open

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
    void CancelTransfers(FT_HANDLE handle) override;
    void AllowTransfers(FT_HANDLE handle) override;

    // The control lines last set on an open handle: the far end of a pseudo-terminal cannot
    // see them. Nothing for a handle that is not open.
    std::optional<D2xxTtyDevice::Lines> LineState(FT_HANDLE handle) const;

  private:
    struct Attached {
        std::string serialNumber;
        std::filesystem::path tty;
        std::uint32_t flags = 0;
    };
    struct OpenDevice {
        std::string serialNumber;
        std::shared_ptr<D2xxTtyDevice> device;
    };

    std::vector<Attached> Scan() const;
    FT_STATUS OpenAttached(const Attached& attached, FT_HANDLE* handle);
    // The device behind handle; a copy, so that FT_Close on another thread cannot free it
    // under a call.
    std::shared_ptr<D2xxTtyDevice> Find(FT_HANDLE handle) const;

    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::map<FT_HANDLE, OpenDevice> open_;
    std::uintptr_t lastHandle_ = 0;
    std::vector<Attached> list_;  // as the last FT_CreateDeviceInfoList found it
};

}  // namespace rcterm
