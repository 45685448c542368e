#include "platform/d2xx_libftdi.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <utility>

namespace rcterm {

namespace {

constexpr int kFtdiVendor = 0x0403;
// Any product id of the vendor: an amplifier may carry a product id of its own.
constexpr int kAnyProduct = 0;
// The pause between two polls of the chip that found nothing: short beside the chip's own
// latency timer (16 ms), so a read ends promptly, yet no busy loop.
constexpr std::chrono::milliseconds kReadPause{1};
// A write goes out in pieces so that FT_Close ends it within one piece's wire time.
constexpr std::uint32_t kWritePiece = 512;

// D2XX flag of FtDeviceInfo::flags: the device is open already (here, or not ours to open).
constexpr std::uint32_t kFlagOpened = 1;
// ftdi_usb_open_dev's refusals for want of access: libusb_open() failed (no write access to
// the device node), and "inappropriate permissions on device!".
constexpr int kOpenFailed = -4;
constexpr int kNoPermission = -8;
// D2XX flow-control words, which are also the chip's.
constexpr std::uint16_t kFlowRtsCts = 0x0100;
constexpr std::uint16_t kFlowDtrDsr = 0x0200;
constexpr std::uint16_t kFlowXonXoff = 0x0400;

// The D2XX device types (FT_DEVICE) by the chip's release number.
std::uint32_t DeviceType(std::uint16_t bcdDevice) {
    switch (bcdDevice) {
        case 0x400:
            return 0;  // FT_DEVICE_BM
        case 0x200:
            return 1;  // FT_DEVICE_AM
        case 0x500:
            return 4;  // FT_DEVICE_2232C
        case 0x600:
            return 5;  // FT_DEVICE_232R
        case 0x700:
            return 6;  // FT_DEVICE_2232H
        case 0x800:
            return 7;  // FT_DEVICE_4232H
        case 0x900:
            return 8;  // FT_DEVICE_232H
        case 0x1000:
            return 9;  // FT_DEVICE_X_SERIES
        default:
            return 3;  // FT_DEVICE_UNKNOWN
    }
}

FT_STATUS ControlStatus(int result) {
    return result < 0 ? FT_IO_ERROR : FT_OK;
}

}  // namespace

// One open device: its own libftdi context, a read side and a write side that two threads may
// use at once (the poll's reads beside a key's write), the cancel FT_Close raises for good and
// the one CancelTransfers raises until AllowTransfers.
struct D2xxLibFtdi::Device {
    // A read or write in progress lets go, and a new one does not start.
    bool Stopped() const { return cancelled || transfersCancelled; }

    ftdi_context* ftdi = nullptr;  // null once closed; changed only under both locks
    bool usbOpen = true;           // false after a port cycle gave the device up
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    std::uint32_t readTimeoutMs = 0;  // 0: wait until the count has arrived
    std::mutex readLock;
    std::mutex writeLock;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> transfersCancelled{false};
};

// One entry of a device listing.
struct D2xxLibFtdi::Listed {
    bool stringsRead = false;
    std::string description;
    std::string serialNumber;
};

D2xxLibFtdi::D2xxLibFtdi(std::unique_ptr<LibFtdiApi> api, PauseClock& clock)
    : api_(std::move(api)), clock_(clock) {}

D2xxLibFtdi::~D2xxLibFtdi() {
    std::vector<FT_HANDLE> handles;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : open_) {
            handles.push_back(entry.first);
        }
    }
    for (FT_HANDLE handle : handles) {
        FT_Close(handle);
    }
}

FT_STATUS D2xxLibFtdi::List(ftdi_context* ftdi, bool withStrings, std::vector<Listed>* listed,
                            std::vector<FtdiUsbDevice>* devices) {
    if (api_->ftdi_usb_find_all(ftdi, devices, kFtdiVendor, kAnyProduct) < 0) {
        api_->ftdi_list_free(devices);
        return FT_OTHER_ERROR;
    }
    listed->assign(devices->size(), Listed{});
    if (withStrings) {
        for (std::size_t i = 0; i < devices->size(); ++i) {
            Listed& entry = (*listed)[i];
            entry.stringsRead =
                api_->ftdi_usb_get_strings(ftdi, (*devices)[i].device, &entry.description,
                                           &entry.serialNumber) == 0;
        }
    }
    return FT_OK;
}

FT_STATUS D2xxLibFtdi::OpenListed(ftdi_context* ftdi, std::vector<FtdiUsbDevice>* devices,
                                  std::size_t chosen, FT_HANDLE* handle, bool* accessDenied) {
    const FtdiUsbDevice usb = (*devices)[chosen];
    const int result = api_->ftdi_usb_open_dev(ftdi, usb.device);
    api_->ftdi_list_free(devices);
    if (result < 0) {
        // Denied access, claimed by another program or gone: the device is there but not ours.
        api_->ftdi_free(ftdi);
        if (accessDenied != nullptr) {
            *accessDenied = result == kOpenFailed || result == kNoPermission;
        }
        return FT_DEVICE_NOT_OPENED;
    }
    auto device = std::make_shared<Device>();
    device->ftdi = ftdi;
    device->bus = usb.bus;
    device->address = usb.address;
    std::lock_guard lock(mutex_);
    *handle = reinterpret_cast<FT_HANDLE>(nextHandle_++);
    open_[*handle] = std::move(device);
    return FT_OK;
}

ftdi_context* D2xxLibFtdi::NewContext() {
    ftdi_context* ftdi = api_->ftdi_new();
    if (ftdi != nullptr) {
        // Without this the kernel's tty of the device stays gone until it is plugged in again.
        api_->ftdi_set_module_detach_mode(ftdi, FtdiDetachMode::AutoDetachReattachSioModule);
    }
    return ftdi;
}

FT_STATUS D2xxLibFtdi::FT_Open(int deviceNumber, FT_HANDLE* handle) {
    *handle = nullptr;
    ftdi_context* ftdi = NewContext();
    if (ftdi == nullptr) {
        return FT_DEVICE_NOT_FOUND;  // libusb could not start: no USB device is reachable
    }
    std::vector<FtdiUsbDevice> devices;
    std::vector<Listed> listed;
    const FT_STATUS status = List(ftdi, false, &listed, &devices);
    if (status != FT_OK || deviceNumber < 0 ||
        static_cast<std::size_t>(deviceNumber) >= devices.size()) {
        api_->ftdi_list_free(&devices);
        api_->ftdi_free(ftdi);
        return status != FT_OK ? status : FT_DEVICE_NOT_FOUND;
    }
    return OpenListed(ftdi, &devices, static_cast<std::size_t>(deviceNumber), handle);
}

FT_STATUS D2xxLibFtdi::FT_OpenEx(const std::string& serialNumber, std::uint32_t flags,
                                 FT_HANDLE* handle) {
    *handle = nullptr;
    if (flags != FT_OPEN_BY_SERIAL_NUMBER) {
        return FT_INVALID_PARAMETER;
    }
    ftdi_context* ftdi = NewContext();
    if (ftdi == nullptr) {
        return FT_DEVICE_NOT_FOUND;
    }
    std::vector<FtdiUsbDevice> devices;
    std::vector<Listed> listed;
    FT_STATUS status = List(ftdi, true, &listed, &devices);
    if (status == FT_OK) {
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (listed[i].stringsRead && listed[i].serialNumber == serialNumber) {
                return OpenListed(ftdi, &devices, i, handle);
            }
        }
        // A device whose serial number could not be read may be the one: say it is not ours
        // to open rather than absent.
        const bool unreadable = std::any_of(listed.begin(), listed.end(),
                                            [](const Listed& entry) { return !entry.stringsRead; });
        status = unreadable ? FT_DEVICE_NOT_OPENED : FT_DEVICE_NOT_FOUND;
    }
    api_->ftdi_list_free(&devices);
    api_->ftdi_free(ftdi);
    return status;
}

FT_STATUS D2xxLibFtdi::OpenAt(UsbPlace place, FT_HANDLE* handle, bool* accessDenied) {
    *handle = nullptr;
    *accessDenied = false;
    ftdi_context* ftdi = NewContext();
    if (ftdi == nullptr) {
        return FT_DEVICE_NOT_FOUND;
    }
    std::vector<FtdiUsbDevice> devices;
    std::vector<Listed> listed;
    const FT_STATUS status = List(ftdi, false, &listed, &devices);
    if (status == FT_OK) {
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (devices[i].bus == place.bus && devices[i].address == place.address) {
                return OpenListed(ftdi, &devices, i, handle, accessDenied);
            }
        }
    }
    api_->ftdi_list_free(&devices);
    api_->ftdi_free(ftdi);
    return status != FT_OK ? status : FT_DEVICE_NOT_FOUND;  // unplugged meanwhile
}

std::shared_ptr<D2xxLibFtdi::Device> D2xxLibFtdi::Find(FT_HANDLE handle) {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(handle);
    return found == open_.end() ? nullptr : found->second;
}

FT_STATUS D2xxLibFtdi::FT_Close(FT_HANDLE handle) {
    std::shared_ptr<Device> device;
    {
        std::lock_guard lock(mutex_);
        const auto found = open_.find(handle);
        if (found == open_.end()) {
            return FT_INVALID_HANDLE;
        }
        device = std::move(found->second);
        open_.erase(found);
    }
    // A read or write in progress sees the cancel within one poll of the chip and lets go.
    device->cancelled = true;
    std::scoped_lock lock(device->readLock, device->writeLock);
    if (device->usbOpen) {
        api_->ftdi_usb_close(device->ftdi);
    }
    api_->ftdi_free(device->ftdi);
    device->ftdi = nullptr;
    return FT_OK;
}

template <typename Call>
FT_STATUS D2xxLibFtdi::OnOpenDevice(FT_HANDLE handle, std::mutex Device::*side, Call call) {
    const std::shared_ptr<Device> device = Find(handle);
    if (!device) {
        return FT_INVALID_HANDLE;
    }
    std::lock_guard lock((*device).*side);
    if (device->ftdi == nullptr) {
        return FT_INVALID_HANDLE;
    }
    if (!device->usbOpen) {
        return FT_IO_ERROR;
    }
    return call(*device);
}

template <typename Call>
FT_STATUS D2xxLibFtdi::Control(FT_HANDLE handle, Call call) {
    return OnOpenDevice(handle, &Device::writeLock, call);
}

FT_STATUS D2xxLibFtdi::FT_Read(FT_HANDLE handle, void* buffer, std::uint32_t count,
                               std::uint32_t* bytesRead) {
    *bytesRead = 0;
    return OnOpenDevice(handle, &Device::readLock, [&](Device& device) {
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        const bool timed = device.readTimeoutMs != 0;
        const PauseClock::TimePoint deadline =
            clock_.Now() + std::chrono::milliseconds(device.readTimeoutMs);
        // The library returns at once with what the chip has buffered, often nothing: poll until
        // the count is in, the time-out has passed or a cancel comes; the bytes so far count.
        // The pause is short, so a cancel is seen within one pause and one poll of the chip.
        while (*bytesRead < count && !device.Stopped()) {
            const int wanted =
                static_cast<int>(std::min<std::uint32_t>(count - *bytesRead, INT_MAX));
            const int result = api_->ftdi_read_data(device.ftdi, bytes + *bytesRead, wanted);
            if (result < 0 && result != kLibusbErrorTimeout) {
                return FT_IO_ERROR;
            }
            if (result > 0) {
                *bytesRead += static_cast<std::uint32_t>(result);
            }
            if (*bytesRead >= count || (timed && clock_.Now() >= deadline)) {
                break;
            }
            if (result <= 0) {
                clock_.Pause(kReadPause);
            }
        }
        return FT_OK;
    });
}

FT_STATUS D2xxLibFtdi::FT_Write(FT_HANDLE handle, const void* buffer, std::uint32_t count,
                                std::uint32_t* bytesWritten) {
    *bytesWritten = 0;
    return OnOpenDevice(handle, &Device::writeLock, [&](Device& device) {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        while (*bytesWritten < count && !device.Stopped()) {
            const int piece = static_cast<int>(std::min(count - *bytesWritten, kWritePiece));
            // The library sends the whole piece or fails, a time-out included.
            const int result = api_->ftdi_write_data(device.ftdi, bytes + *bytesWritten, piece);
            if (result <= 0) {
                return FT_IO_ERROR;
            }
            *bytesWritten += static_cast<std::uint32_t>(result);
        }
        return FT_OK;
    });
}

FT_STATUS D2xxLibFtdi::FT_Purge(FT_HANDLE handle, std::uint32_t mask) {
    // The input side belongs to the reader: the library drops its own read buffer too.
    return OnOpenDevice(handle, &Device::readLock, [&](Device& device) {
        const bool rx = (mask & FT_PURGE_RX) != 0;
        const bool tx = (mask & FT_PURGE_TX) != 0;
        if (rx && tx) {
            return ControlStatus(api_->ftdi_tcioflush(device.ftdi));
        }
        if (rx) {
            return ControlStatus(api_->ftdi_tciflush(device.ftdi));
        }
        if (tx) {
            return ControlStatus(api_->ftdi_tcoflush(device.ftdi));
        }
        return FT_OK;
    });
}

FT_STATUS D2xxLibFtdi::FT_ResetDevice(FT_HANDLE handle) {
    // The reset drops the library's read buffer: the reader's side.
    return OnOpenDevice(handle, &Device::readLock, [&](Device& device) {
        return ControlStatus(api_->ftdi_usb_reset(device.ftdi));
    });
}

FT_STATUS D2xxLibFtdi::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    return Control(handle, [&](Device& device) {
        if (baudRate == 0 || baudRate > INT_MAX) {
            return FT_INVALID_BAUD_RATE;
        }
        const int result = api_->ftdi_set_baudrate(device.ftdi, static_cast<int>(baudRate));
        if (result == -1) {
            return FT_INVALID_BAUD_RATE;  // the library's "invalid baudrate"
        }
        return ControlStatus(result);
    });
}

FT_STATUS D2xxLibFtdi::FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                 std::uint8_t stopBits, std::uint8_t parity) {
    return Control(handle, [&](Device& device) {
        // 7 or 8 data bits; 1 (0) or 2 (2) stop bits; none, odd, even, mark or space (0-4).
        if ((wordLength != 7 && wordLength != 8) || (stopBits != 0 && stopBits != 2) ||
            parity > 4) {
            return FT_INVALID_PARAMETER;
        }
        return ControlStatus(
            api_->ftdi_set_line_property(device.ftdi, wordLength, stopBits, parity));
    });
}

FT_STATUS D2xxLibFtdi::FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl,
                                         std::uint8_t /*xon*/, std::uint8_t /*xoff*/) {
    return Control(handle, [&](Device& device) {
        if (flowControl == kFlowXonXoff) {
            return FT_NOT_SUPPORTED;
        }
        if (flowControl != FT_FLOW_NONE && flowControl != kFlowRtsCts &&
            flowControl != kFlowDtrDsr) {
            return FT_INVALID_PARAMETER;
        }
        return ControlStatus(api_->ftdi_setflowctrl(device.ftdi, flowControl));
    });
}

FT_STATUS D2xxLibFtdi::FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                                      std::uint32_t writeTimeoutMs) {
    const std::shared_ptr<Device> device = Find(handle);
    if (!device) {
        return FT_INVALID_HANDLE;
    }
    std::scoped_lock lock(device->readLock, device->writeLock);
    if (device->ftdi == nullptr) {
        return FT_INVALID_HANDLE;
    }
    device->readTimeoutMs = readTimeoutMs;
    api_->ftdi_set_usb_write_timeout(
        device->ftdi, static_cast<int>(std::min<std::uint32_t>(writeTimeoutMs, INT_MAX)));
    return FT_OK;
}

FT_STATUS D2xxLibFtdi::FT_SetDtr(FT_HANDLE handle) {
    return Control(
        handle, [&](Device& device) { return ControlStatus(api_->ftdi_setdtr(device.ftdi, 1)); });
}

FT_STATUS D2xxLibFtdi::FT_ClrDtr(FT_HANDLE handle) {
    return Control(
        handle, [&](Device& device) { return ControlStatus(api_->ftdi_setdtr(device.ftdi, 0)); });
}

FT_STATUS D2xxLibFtdi::FT_SetRts(FT_HANDLE handle) {
    return Control(
        handle, [&](Device& device) { return ControlStatus(api_->ftdi_setrts(device.ftdi, 1)); });
}

FT_STATUS D2xxLibFtdi::FT_ClrRts(FT_HANDLE handle) {
    return Control(
        handle, [&](Device& device) { return ControlStatus(api_->ftdi_setrts(device.ftdi, 0)); });
}

FT_STATUS D2xxLibFtdi::FT_SetResetPipeRetryCount(FT_HANDLE handle, std::uint32_t /*count*/) {
    // libusb has no such count: it recovers a stalled pipe by itself.
    return Control(handle, [](Device&) { return FT_OK; });
}

FT_STATUS D2xxLibFtdi::FT_CyclePort(FT_HANDLE handle) {
    const std::shared_ptr<Device> device = Find(handle);
    if (!device) {
        return FT_INVALID_HANDLE;
    }
    std::scoped_lock lock(device->readLock, device->writeLock);
    if (device->ftdi == nullptr) {
        return FT_INVALID_HANDLE;
    }
    if (!device->usbOpen) {
        return FT_OK;
    }
    // A USB port reset, then the device is given up as the re-enumeration would; the handle
    // stays for FT_Close, and any other call on it fails.
    const int result = api_->libusb_reset_device(device->ftdi);
    api_->ftdi_usb_close(device->ftdi);
    device->usbOpen = false;
    return result == 0 || result == kLibusbErrorNotFound ? FT_OK : FT_IO_ERROR;
}

FT_STATUS D2xxLibFtdi::ListUsb(bool withStrings, std::vector<UsbListing>* listing) {
    listing->clear();
    FT_STATUS status = FT_DEVICE_NOT_FOUND;
    if (ftdi_context* ftdi = api_->ftdi_new()) {
        std::vector<FtdiUsbDevice> devices;
        std::vector<Listed> listed;
        status = List(ftdi, withStrings, &listed, &devices);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            UsbListing entry;
            entry.place = {devices[i].bus, devices[i].address};
            entry.readable = listed[i].stringsRead;
            FtDeviceInfo& info = entry.info;
            info.type = DeviceType(devices[i].bcdDevice);
            info.id = (static_cast<std::uint32_t>(devices[i].vendor) << 16) | devices[i].product;
            info.location = (static_cast<std::uint32_t>(devices[i].bus) << 8) | devices[i].address;
            if (listed[i].stringsRead) {
                info.serialNumber = listed[i].serialNumber;
                info.description = listed[i].description;
            } else if (withStrings) {
                info.flags |= kFlagOpened;  // no access: as good as open elsewhere
            }
            listing->push_back(std::move(entry));
        }
        api_->ftdi_list_free(&devices);
        api_->ftdi_free(ftdi);
    }
    std::lock_guard lock(mutex_);
    for (UsbListing& entry : *listing) {
        for (const auto& [handle, device] : open_) {
            if (UsbPlace{device->bus, device->address} == entry.place) {
                entry.info.flags |= kFlagOpened;
                entry.info.handle = handle;
            }
        }
    }
    return status;
}

FT_STATUS D2xxLibFtdi::FT_CreateDeviceInfoList(std::uint32_t* deviceCount) {
    std::vector<UsbListing> listing;
    const FT_STATUS status = ListUsb(true, &listing);
    std::lock_guard lock(mutex_);
    infoList_.clear();
    for (UsbListing& entry : listing) {
        infoList_.push_back(std::move(entry.info));
    }
    listMade_ = true;
    *deviceCount = static_cast<std::uint32_t>(infoList_.size());
    return status;
}

FT_STATUS D2xxLibFtdi::FT_GetDeviceInfoDetail(std::uint32_t index, FtDeviceInfo* info) {
    std::lock_guard lock(mutex_);
    if (!listMade_) {
        return FT_DEVICE_LIST_NOT_READY;
    }
    if (index >= infoList_.size()) {
        return FT_DEVICE_NOT_FOUND;
    }
    *info = infoList_[index];
    return FT_OK;
}

void D2xxLibFtdi::CancelTransfers(FT_HANDLE handle) {
    // No device lock: a read in progress holds it until it sees the flag.
    if (const std::shared_ptr<Device> device = Find(handle)) {
        device->transfersCancelled = true;
    }
}

void D2xxLibFtdi::AllowTransfers(FT_HANDLE handle) {
    if (const std::shared_ptr<Device> device = Find(handle)) {
        device->transfersCancelled = false;
    }
}

std::unique_ptr<D2xx> MakeLibFtdiD2xx() {
    return std::make_unique<D2xxLibFtdi>(MakeLibFtdiApi());
}

}  // namespace rcterm
