#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/d2xx_libftdi.h"
#include "platform/d2xx_tty_device.h"
#include "platform/ftdi_tty_list.h"
#include "usb/d2xx.h"

namespace rcterm {

// The real FTDI devices: through libusb where this user may open them (the udev rule), else
// through the tty the kernel's ftdi_sio driver makes of them (the group dialout). Both kinds
// share one device list in libusb's order; a device libusb may not read takes its serial number
// and description from sysfs. Handles are this backend's own, whichever way a device is served.
class D2xxSystemBackend final : public D2xx {
  public:
    // Where the kernel tells of its ttys; tests point both at folders of their own.
    struct Folders {
        std::string sysfsRoot = "/sys";
        std::string deviceFolder = "/dev";
    };

    explicit D2xxSystemBackend(std::unique_ptr<D2xxLibFtdi> usb);
    D2xxSystemBackend(std::unique_ptr<D2xxLibFtdi> usb, Folders folders);
    ~D2xxSystemBackend() override;  // closes what is still open
    D2xxSystemBackend(const D2xxSystemBackend&) = delete;
    D2xxSystemBackend& operator=(const D2xxSystemBackend&) = delete;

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

  private:
    // One device of the list: where libusb finds it (or, when libusb cannot list at all, where
    // sysfs says it is) and its tty, when the kernel's driver serves it.
    struct Attached {
        UsbPlace place;
        bool listedByUsb = false;
        bool serialKnown = false;
        std::optional<FtdiTty> tty;
        FtDeviceInfo info;
    };
    // An open device: the libusb backend's handle, or the tty.
    struct Opened {
        UsbPlace place;
        FT_HANDLE usb = nullptr;
        std::shared_ptr<D2xxTtyDevice> tty;
    };

    // The attached devices in one order; status is libusb's when it could not list them and
    // sysfs knows of none either.
    std::vector<Attached> Scan(bool withStrings, FT_STATUS* status);
    FT_STATUS OpenAttached(const Attached& attached, FT_HANDLE* handle);
    FT_HANDLE Keep(Opened opened);
    // A copy, so that FT_Close on another thread cannot free the device under a call.
    std::optional<Opened> Find(FT_HANDLE handle) const;
    // One call on an open handle, to libusb's backend or to the tty.
    template <typename OnUsb, typename OnTty>
    FT_STATUS Forward(FT_HANDLE handle, OnUsb onUsb, OnTty onTty);
    // Cuts the transfers on handle short, or allows them again.
    void CutTransfers(FT_HANDLE handle, bool cut);

    std::unique_ptr<D2xxLibFtdi> usb_;
    Folders folders_;
    mutable std::mutex mutex_;  // guards the members below
    std::map<FT_HANDLE, Opened> open_;
    std::uintptr_t lastHandle_ = 0;
    bool listMade_ = false;
    std::vector<FtDeviceInfo> list_;  // as the last FT_CreateDeviceInfoList found it
};

}  // namespace rcterm
