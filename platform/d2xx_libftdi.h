#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/libftdi_api.h"
#include "platform/pause_clock.h"
#include "usb/d2xx.h"

namespace rcterm {

// Where libusb finds a device: its bus number and address, which sysfs gives its tty as well.
struct UsbPlace {
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    bool operator==(const UsbPlace&) const = default;
};

// One attached device as libusb lists it.
struct UsbListing {
    UsbPlace place;
    bool readable = false;  // libusb read its strings; false also when they were not asked for
    FtDeviceInfo info;      // as FT_GetDeviceInfoDetail tells it
};

// The D2XX calls over libftdi1 for real FTDI devices: every device of FTDI's vendor id, in the
// order libusb lists them. Opening hands the kernel's ftdi_sio driver the device back on close.
class D2xxLibFtdi final : public D2xx {
  public:
    explicit D2xxLibFtdi(std::unique_ptr<LibFtdiApi> api, PauseClock& clock = SystemPauseClock());
    ~D2xxLibFtdi() override;
    D2xxLibFtdi(const D2xxLibFtdi&) = delete;
    D2xxLibFtdi& operator=(const D2xxLibFtdi&) = delete;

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

    // For a backend that serves the devices libusb may not open some other way: the attached
    // devices in libusb's order (strings only when wanted: reading them opens each device for a
    // moment), and an open of one of them by its place that tells whether libusb was refused
    // access to the device's node.
    FT_STATUS ListUsb(bool withStrings, std::vector<UsbListing>* listing);
    FT_STATUS OpenAt(UsbPlace place, FT_HANDLE* handle, bool* accessDenied);

  private:
    struct Device;
    struct Listed;

    // Lists the attached devices on ftdi's context; serial numbers only when wanted.
    FT_STATUS List(ftdi_context* ftdi, bool withStrings, std::vector<Listed>* listed,
                   std::vector<FtdiUsbDevice>* devices);
    // Opens devices[chosen] of a List on ftdi and hands out its handle; frees ftdi on failure,
    // and then tells, when asked, whether libusb was refused access.
    FT_STATUS OpenListed(ftdi_context* ftdi, std::vector<FtdiUsbDevice>* devices,
                         std::size_t chosen, FT_HANDLE* handle, bool* accessDenied = nullptr);
    // A fresh context that hands the kernel's driver the device back on close; null when
    // libusb cannot start.
    ftdi_context* NewContext();
    std::shared_ptr<Device> Find(FT_HANDLE handle);
    // One call on an open device under the lock of one of its sides: a closed handle is
    // invalid, a device that a port cycle gave up fails as I/O.
    template <typename Call>
    FT_STATUS OnOpenDevice(FT_HANDLE handle, std::mutex Device::*side, Call call);
    // One control call on an open device, under its write lock.
    template <typename Call>
    FT_STATUS Control(FT_HANDLE handle, Call call);

    std::unique_ptr<LibFtdiApi> api_;
    PauseClock& clock_;
    std::mutex mutex_;  // guards the members below
    std::map<FT_HANDLE, std::shared_ptr<Device>> open_;
    std::uintptr_t nextHandle_ = 1;
    bool listMade_ = false;
    std::vector<FtDeviceInfo> infoList_;
};

// The D2XX backend over the system's libftdi1.
std::unique_ptr<D2xx> MakeLibFtdiD2xx();

}  // namespace rcterm
