/*
 * Serves the machine's FTDI devices behind the D2xx interface, reaching each one either through
 * the D2xxLibFtdi object usb_ or through the tty the kernel made of it. Scan merges libusb's
 * listing with the ttys found in sysfs, matched by bus and address, or uses the ttys alone when
 * libusb cannot list; it then marks the entries an open handle holds. OpenAttached tries libusb
 * first, then the tty. Open devices live in open_ under this backend's own handle numbers, and
 * Forward sends every later call to whichever side serves the handle. FT_GetDeviceInfoDetail
 * answers only after FT_CreateDeviceInfoList has stored a list.
 */
#include "platform/d2xx_system_backend.h"

#include <unistd.h>

#include <utility>

namespace rcterm {

namespace {

// D2XX flag of FtDeviceInfo::flags: the device is open already (here, or not ours to open).
constexpr std::uint32_t kFlagOpened = 1;
// What FT_GetDeviceInfoDetail reports as the type of a device that only sysfs tells of.
constexpr std::uint32_t kDeviceUnknown = 3;  // FT_DEVICE_UNKNOWN
constexpr std::uint32_t kFtdiVendor = 0x0403;

// Flags of a device served by its tty: free when this user may open the tty (its group, most
// often dialout), else as good as open elsewhere.
std::uint32_t TtyFlags(const FtdiTty& tty) {
    // access checks the real user's read and write permission; any failure, a missing node
    // included, reports the device as opened.
    return ::access(tty.devicePath.c_str(), R_OK | W_OK) == 0 ? 0 : kFlagOpened;
}

// Overwrites whatever libusb gave for serial number, description and flags with what sysfs and the
// tty's permissions say.
void TakeSysfsStrings(const FtdiTty& tty, FtDeviceInfo& info) {
    info.serialNumber = tty.serialNumber;
    info.description = tty.description;
    info.flags = TtyFlags(tty);
}

}  // namespace

D2xxSystemBackend::D2xxSystemBackend(std::unique_ptr<D2xxLibFtdi> usb)
    : D2xxSystemBackend(std::move(usb), Folders{}) {}

D2xxSystemBackend::D2xxSystemBackend(std::unique_ptr<D2xxLibFtdi> usb, Folders folders)
    : usb_(std::move(usb)), folders_(std::move(folders)) {}

// Each kept device is closed on the side that opened it; usb_ is still alive here, because members
// are destroyed only after the body.
D2xxSystemBackend::~D2xxSystemBackend() {
    std::map<FT_HANDLE, Opened> open;
    {
        const std::lock_guard lock(mutex_);
        open.swap(open_);
    }
    for (auto& [handle, opened] : open) {
        if (opened.tty) {
            opened.tty->Close();
        } else {
            usb_->FT_Close(opened.usb);
        }
    }
}

// withStrings is passed to ListUsb and also decides whether unreadable entries take sysfs strings
// below; FT_Open scans without it because it needs only the order.
std::vector<D2xxSystemBackend::Attached> D2xxSystemBackend::Scan(bool withStrings,
                                                                 FT_STATUS* status) {
    const std::vector<FtdiTty> ttys = ListFtdiTtys(folders_.sysfsRoot, folders_.deviceFolder);
    std::vector<UsbListing> listing;
    *status = usb_->ListUsb(withStrings, &listing);
    std::vector<Attached> attached;
    if (*status != FT_OK) {
        // libusb cannot list at all: the kernel's ttys are all there is.
        for (const FtdiTty& tty : ttys) {
            Attached entry;
            entry.place = {tty.bus, tty.address};
            entry.serialKnown = true;
            entry.tty = tty;
            entry.info.type = kDeviceUnknown;
            // The id joins the vendor number above the tty's product number: product 0x1234 gives
            // 0x04031234.
            entry.info.id = (kFtdiVendor << 16) | tty.product;
            // Location packs bus over address: bus 1, address 7 gives 0x0107, which is 263.
            entry.info.location = (static_cast<std::uint32_t>(tty.bus) << 8) | tty.address;
            TakeSysfsStrings(tty, entry.info);
            attached.push_back(std::move(entry));
        }
        // status is cleared only when sysfs found at least one device, so with no ttys the caller
        // still sees libusb's failure.
        if (!attached.empty()) {
            *status = FT_OK;
        }
    } else {
        for (UsbListing& usb : listing) {
            Attached entry;
            entry.place = usb.place;
            entry.listedByUsb = true;
            // serialKnown follows libusb's readable flag; FT_OpenEx compares serial numbers only
            // for entries where it is true.
            entry.serialKnown = usb.readable;
            entry.info = std::move(usb.info);
            // Which handle holds the device is this backend's to tell, below.
            entry.info.flags &= ~kFlagOpened;
            entry.info.handle = nullptr;
            // The loop does not stop at a match, so if two ttys share a bus and address, the last
            // one found serves the device.
            for (const FtdiTty& tty : ttys) {
                if (tty.bus == usb.place.bus && tty.address == usb.place.address) {
                    entry.tty = tty;
                }
            }
            // Only an unreadable device with strings requested changes here. With a tty it takes
            // the sysfs strings and becomes matchable by serial number; without one it is shown as
            // opened.
            if (withStrings && !usb.readable) {
                if (entry.tty) {
                    entry.serialKnown = true;
                    TakeSysfsStrings(*entry.tty, entry.info);
                } else {
                    entry.info.flags |= kFlagOpened;  // neither libusb nor a tty of ours
                }
            }
            attached.push_back(std::move(entry));
        }
    }
    // Marking runs under the lock against open_ as it is now, so a device opened by this backend
    // shows the opened flag and its handle in every scan.
    const std::lock_guard lock(mutex_);
    for (Attached& entry : attached) {
        for (const auto& [handle, opened] : open_) {
            if (opened.place == entry.place) {
                entry.info.flags |= kFlagOpened;
                entry.info.handle = handle;
            }
        }
    }
    return attached;
}

// lastHandle_ is raised before use, so handles start at 1 and are never null.
FT_HANDLE D2xxSystemBackend::Keep(Opened opened) {
    const std::lock_guard lock(mutex_);
    // Numbers that are never used again, so a stale handle never reaches another device.
    const auto handle = reinterpret_cast<FT_HANDLE>(++lastHandle_);
    open_.emplace(handle, std::move(opened));
    return handle;
}

// The duplicate check compares places, so a device opened through libusb also blocks opening its
// tty, and the reverse.
FT_STATUS D2xxSystemBackend::OpenAttached(const Attached& attached, FT_HANDLE* handle) {
    {
        // A device is opened once: libusb would otherwise take it from under our own tty.
        const std::lock_guard lock(mutex_);
        for (const auto& [known, opened] : open_) {
            if (opened.place == attached.place) {
                return FT_DEVICE_NOT_OPENED;
            }
        }
    }
    FT_STATUS status = FT_DEVICE_NOT_OPENED;
    // Devices libusb listed go to libusb first, and only an access refusal falls through to the
    // tty; any other libusb failure is returned as is. Devices found only through sysfs go
    // straight to the tty.
    if (attached.listedByUsb) {
        FT_HANDLE usb = nullptr;
        bool accessDenied = false;
        status = usb_->OpenAt(attached.place, &usb, &accessDenied);
        if (status == FT_OK) {
            *handle = Keep({attached.place, usb, nullptr});
            return FT_OK;
        }
        if (!accessDenied) {
            return status;
        }
    }
    if (attached.tty) {
        std::shared_ptr<D2xxTtyDevice> tty = D2xxTtyDevice::Open(attached.tty->devicePath);
        if (tty) {
            *handle = Keep({attached.place, nullptr, std::move(tty)});
            return FT_OK;
        }
    }
    // The tty is missing, busy or not this user's: the user sees why libusb failed.
    return status;
}

// Scans without strings, because a device number needs only the order. A number outside the list
// gives the scan's error when there was one, else FT_DEVICE_NOT_FOUND: with libusb failing and no
// ttys, device 0 reports libusb's status.
FT_STATUS D2xxSystemBackend::FT_Open(int deviceNumber, FT_HANDLE* handle) {
    if (handle == nullptr) {
        return FT_INVALID_PARAMETER;
    }
    *handle = nullptr;
    FT_STATUS status = FT_OK;
    const std::vector<Attached> attached = Scan(false, &status);
    if (deviceNumber < 0 || static_cast<std::size_t>(deviceNumber) >= attached.size()) {
        return status != FT_OK ? status : FT_DEVICE_NOT_FOUND;
    }
    return OpenAttached(attached[static_cast<std::size_t>(deviceNumber)], handle);
}

FT_STATUS D2xxSystemBackend::FT_OpenEx(const std::string& serialNumber, std::uint32_t flags,
                                       FT_HANDLE* handle) {
    if (handle == nullptr) {
        return FT_INVALID_PARAMETER;
    }
    *handle = nullptr;
    if (flags != FT_OPEN_BY_SERIAL_NUMBER) {
        return FT_INVALID_PARAMETER;
    }
    FT_STATUS status = FT_OK;
    // Strings are needed here to compare serial numbers, and a failed scan ends the call with its
    // status.
    const std::vector<Attached> attached = Scan(true, &status);
    if (status != FT_OK) {
        return status;
    }
    bool unknown = false;
    for (const Attached& entry : attached) {
        if (entry.serialKnown && entry.info.serialNumber == serialNumber) {
            return OpenAttached(entry, handle);
        }
        // unknown records only unreadable devices met before a match, since a match returns at
        // once.
        unknown = unknown || !entry.serialKnown;
    }
    // A device whose serial number nobody could read may be the one: say it is not ours to
    // open rather than absent.
    return unknown ? FT_DEVICE_NOT_OPENED : FT_DEVICE_NOT_FOUND;
}

// The whole Opened is copied out, so the tty's shared_ptr keeps the device alive for the call,
// while the usb handle is passed on as it is.
std::optional<D2xxSystemBackend::Opened> D2xxSystemBackend::Find(FT_HANDLE handle) const {
    const std::lock_guard lock(mutex_);
    const auto found = open_.find(handle);
    if (found == open_.end()) {
        return std::nullopt;
    }
    return found->second;
}

template <typename OnUsb, typename OnTty>
FT_STATUS D2xxSystemBackend::Forward(FT_HANDLE handle, OnUsb onUsb, OnTty onTty) {
    const std::optional<Opened> opened = Find(handle);
    if (!opened) {
        return FT_INVALID_HANDLE;
    }
    return opened->tty ? onTty(*opened->tty) : onUsb(opened->usb);
}

void D2xxSystemBackend::CancelTransfers(FT_HANDLE handle) {
    CutTransfers(handle, true);
}

void D2xxSystemBackend::AllowTransfers(FT_HANDLE handle) {
    CutTransfers(handle, false);
}

// Forward's status is dropped, so an unknown handle is ignored; both lambdas return FT_OK, which
// gives Forward a status it then discards.
void D2xxSystemBackend::CutTransfers(FT_HANDLE handle, bool cut) {
    Forward(
        handle,
        [&](FT_HANDLE usb) {
            cut ? usb_->CancelTransfers(usb) : usb_->AllowTransfers(usb);
            return FT_OK;
        },
        [&](D2xxTtyDevice& tty) {
            cut ? tty.CancelTransfers() : tty.AllowTransfers();
            return FT_OK;
        });
}

FT_STATUS D2xxSystemBackend::FT_Close(FT_HANDLE handle) {
    Opened opened;
    {
        const std::lock_guard lock(mutex_);
        const auto found = open_.find(handle);
        if (found == open_.end()) {
            return FT_INVALID_HANDLE;
        }
        // Moving the entry out and erasing it under the lock makes a second FT_Close of the same
        // handle get FT_INVALID_HANDLE; the status of the close itself is returned.
        opened = std::move(found->second);
        open_.erase(found);
    }
    // Outside the lock: closing waits until the calls under way on other threads have ended.
    return opened.tty ? opened.tty->Close() : usb_->FT_Close(opened.usb);
}

FT_STATUS D2xxSystemBackend::FT_Read(FT_HANDLE handle, void* buffer, std::uint32_t count,
                                     std::uint32_t* bytesRead) {
    // The count is zeroed before the handle is looked up, so an unknown handle also reports zero
    // bytes, as FT_Write does.
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    return Forward(
        handle, [&](FT_HANDLE usb) { return usb_->FT_Read(usb, buffer, count, bytesRead); },
        [&](D2xxTtyDevice& tty) { return tty.Read(buffer, count, bytesRead); });
}

FT_STATUS D2xxSystemBackend::FT_Write(FT_HANDLE handle, const void* buffer, std::uint32_t count,
                                      std::uint32_t* bytesWritten) {
    if (bytesWritten != nullptr) {
        *bytesWritten = 0;
    }
    return Forward(
        handle, [&](FT_HANDLE usb) { return usb_->FT_Write(usb, buffer, count, bytesWritten); },
        [&](D2xxTtyDevice& tty) { return tty.Write(buffer, count, bytesWritten); });
}

// This call and the ones after it pass their arguments unchanged to the libusb backend's call of
// the same name or to the tty's method; an unknown handle gets FT_INVALID_HANDLE from Forward.
FT_STATUS D2xxSystemBackend::FT_Purge(FT_HANDLE handle, std::uint32_t mask) {
    return Forward(
        handle, [&](FT_HANDLE usb) { return usb_->FT_Purge(usb, mask); },
        [&](D2xxTtyDevice& tty) { return tty.Purge(mask); });
}

FT_STATUS D2xxSystemBackend::FT_ResetDevice(FT_HANDLE handle) {
    return Forward(
        handle, [&](FT_HANDLE usb) { return usb_->FT_ResetDevice(usb); },
        [](D2xxTtyDevice& tty) { return tty.ResetDevice(); });
}

FT_STATUS D2xxSystemBackend::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    return Forward(
        handle, [&](FT_HANDLE usb) { return usb_->FT_SetBaudRate(usb, baudRate); },
        [&](D2xxTtyDevice& tty) { return tty.SetBaudRate(baudRate); });
}

FT_STATUS D2xxSystemBackend::FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                       std::uint8_t stopBits, std::uint8_t parity) {
    return Forward(
        handle,
        [&](FT_HANDLE usb) {
            return usb_->FT_SetDataCharacteristics(usb, wordLength, stopBits, parity);
        },
        [&](D2xxTtyDevice& tty) {
            return tty.SetDataCharacteristics(wordLength, stopBits, parity);
        });
}

FT_STATUS D2xxSystemBackend::FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl,
                                               std::uint8_t xon, std::uint8_t xoff) {
    return Forward(
        handle, [&](FT_HANDLE usb) { return usb_->FT_SetFlowControl(usb, flowControl, xon, xoff); },
        [&](D2xxTtyDevice& tty) { return tty.SetFlowControl(flowControl, xon, xoff); });
}

FT_STATUS D2xxSystemBackend::FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                                            std::uint32_t writeTimeoutMs) {
    return Forward(
        handle,
        [&](FT_HANDLE usb) { return usb_->FT_SetTimeouts(usb, readTimeoutMs, writeTimeoutMs); },
        [&](D2xxTtyDevice& tty) { return tty.SetTimeouts(readTimeoutMs, writeTimeoutMs); });
}

// On a tty, setting and clearing DTR, and RTS below, map to one method taking true or false.
FT_STATUS D2xxSystemBackend::FT_SetDtr(FT_HANDLE handle) {
    return Forward(
        handle, [&](FT_HANDLE usb) { return usb_->FT_SetDtr(usb); },
        [](D2xxTtyDevice& tty) { return tty.SetDtr(true); });
}

FT_STATUS D2xxSystemBackend::FT_ClrDtr(FT_HANDLE handle) {
    return Forward(
        handle, [&](FT_HANDLE usb) { return usb_->FT_ClrDtr(usb); },
        [](D2xxTtyDevice& tty) { return tty.SetDtr(false); });
}

FT_STATUS D2xxSystemBackend::FT_SetRts(FT_HANDLE handle) {
    return Forward(
        handle, [&](FT_HANDLE usb) { return usb_->FT_SetRts(usb); },
        [](D2xxTtyDevice& tty) { return tty.SetRts(true); });
}

FT_STATUS D2xxSystemBackend::FT_ClrRts(FT_HANDLE handle) {
    return Forward(
        handle, [&](FT_HANDLE usb) { return usb_->FT_ClrRts(usb); },
        [](D2xxTtyDevice& tty) { return tty.SetRts(false); });
}

FT_STATUS D2xxSystemBackend::FT_SetResetPipeRetryCount(FT_HANDLE handle, std::uint32_t count) {
    return Forward(
        handle, [&](FT_HANDLE usb) { return usb_->FT_SetResetPipeRetryCount(usb, count); },
        [&](D2xxTtyDevice& tty) { return tty.SetResetPipeRetryCount(count); });
}

FT_STATUS D2xxSystemBackend::FT_CyclePort(FT_HANDLE handle) {
    return Forward(
        handle, [&](FT_HANDLE usb) { return usb_->FT_CyclePort(usb); },
        [](D2xxTtyDevice& tty) { return tty.CyclePort(); });
}

// The list is rebuilt and listMade_ set even when the scan failed, so FT_GetDeviceInfoDetail then
// answers FT_DEVICE_NOT_FOUND for the empty list rather than FT_DEVICE_LIST_NOT_READY. The scan's
// status is still returned.
FT_STATUS D2xxSystemBackend::FT_CreateDeviceInfoList(std::uint32_t* deviceCount) {
    if (deviceCount == nullptr) {
        return FT_INVALID_PARAMETER;
    }
    FT_STATUS status = FT_OK;
    const std::vector<Attached> attached = Scan(true, &status);
    const std::lock_guard lock(mutex_);
    list_.clear();
    for (const Attached& entry : attached) {
        list_.push_back(entry.info);
    }
    listMade_ = true;
    *deviceCount = static_cast<std::uint32_t>(list_.size());
    return status;
}

// Answers from the stored copies, so flags and handle show the state when the list was made, not
// later opens or closes.
FT_STATUS D2xxSystemBackend::FT_GetDeviceInfoDetail(std::uint32_t index, FtDeviceInfo* info) {
    if (info == nullptr) {
        return FT_INVALID_PARAMETER;
    }
    const std::lock_guard lock(mutex_);
    if (!listMade_) {
        return FT_DEVICE_LIST_NOT_READY;
    }
    if (index >= list_.size()) {
        return FT_DEVICE_NOT_FOUND;
    }
    *info = list_[index];
    return FT_OK;
}

}  // namespace rcterm
