/*
 * Presents each link in a folder as an FTDI device behind the D2xx interface, served by a
 * D2xxTtyDevice on the tty it points to. Scan reads the folder anew for every open and device
 * list, and returns the usable entries sorted by serial number. OpenAttached opens one of them and
 * keeps it in open_ under a fresh handle. Every later call looks its handle up through Find and
 * forwards to that device. mutex_ guards open_, lastHandle_ and list_, while reads, writes,
 * settings and closes run outside it on shared_ptr copies.
 */
#include "platform/d2xx_sim_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <utility>

namespace rcterm {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFlagsSuffix = ".flags";

// The number in a flags entry, decimal or 0x hexadecimal; 0 when it holds none.
std::uint32_t ReadFlags(const fs::path& path) {
    std::ifstream file(path);
    std::string text;
    // Only the first word is read, and a missing or empty file gives 0.
    if (!(file >> text)) {
        return 0;
    }
    char* end = nullptr;
    // errno is cleared because strtoull sets it only on failure.
    errno = 0;
    // Base 0 takes the base from the prefix: "0x1F" and "31" both give 31, and a lone leading 0
    // reads as octal, so "010" gives 8.
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // Any of these gives 0: trailing text as in "12abc", a value past 32 bits such as 0x100000000,
    // or a leading minus, which strtoull would accept and negate.
    if (*end != '\0' || errno == ERANGE || value > 0xFFFFFFFFULL || text[0] == '-') {
        return 0;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

D2xxSimBackend::D2xxSimBackend(fs::path folder) : folder_(std::move(folder)) {}

// Swapping open_ out under the lock empties it at once, so a racing Find sees no device; the
// closes then run without mutex_ held.
D2xxSimBackend::~D2xxSimBackend() {
    std::map<FT_HANDLE, OpenDevice> open;
    {
        const std::lock_guard lock(mutex_);
        open.swap(open_);
    }
    for (auto& [handle, entry] : open) {
        entry.device->Close();
    }
}

std::vector<D2xxSimBackend::Attached> D2xxSimBackend::Scan() const {
    std::vector<Attached> found;
    std::error_code error;
    // With an error_code, a missing or unreadable folder yields an empty list instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || name.ends_with(kFlagsSuffix)) {
            continue;
        }
        // A link whose pseudo-terminal has gone is a device that was unplugged.
        std::error_code missing;
        if (!fs::exists(entry.path(), missing)) {
            continue;
        }
        found.push_back(
            {name, entry.path(), ReadFlags(folder_ / (name + std::string(kFlagsSuffix)))});
    }
    // Sorting makes device numbers and list indices follow serial numbers, whatever order the
    // directory gives: entries B and A make A device 0.
    std::sort(found.begin(), found.end(),
              [](const Attached& a, const Attached& b) { return a.serialNumber < b.serialNumber; });
    return found;
}

// The lock covers the check, the open and the insert, so two threads opening one serial number
// cannot both succeed.
FT_STATUS D2xxSimBackend::OpenAttached(const Attached& attached, FT_HANDLE* handle) {
    const std::lock_guard lock(mutex_);
    // The library opens a device once: a second open of the same one is refused.
    for (const auto& [known, entry] : open_) {
        if (entry.serialNumber == attached.serialNumber) {
            return FT_DEVICE_NOT_OPENED;
        }
    }
    std::shared_ptr<D2xxTtyDevice> device = D2xxTtyDevice::Open(attached.tty.string());
    if (!device) {
        return FT_DEVICE_NOT_OPENED;  // busy in another program, or not permitted
    }
    // Handles are numbers that are never used again, so a stale handle never reaches a device.
    *handle = reinterpret_cast<FT_HANDLE>(++lastHandle_);
    // Handles start at 1, since lastHandle_ is raised before use, so no handle is null. The serial
    // number stored with the handle is what later opens and device lists match against.
    open_.emplace(*handle, OpenDevice{attached.serialNumber, std::move(device)});
    return FT_OK;
}

FT_STATUS D2xxSimBackend::FT_Open(int deviceNumber, FT_HANDLE* handle) {
    if (handle == nullptr) {
        return FT_INVALID_PARAMETER;
    }
    *handle = nullptr;
    const std::vector<Attached> attached = Scan();
    // With two devices, numbers 2 and -1 both give FT_DEVICE_NOT_FOUND.
    if (deviceNumber < 0 || static_cast<std::size_t>(deviceNumber) >= attached.size()) {
        return FT_DEVICE_NOT_FOUND;
    }
    return OpenAttached(attached[static_cast<std::size_t>(deviceNumber)], handle);
}

FT_STATUS D2xxSimBackend::FT_OpenEx(const std::string& serialNumber, std::uint32_t flags,
                                    FT_HANDLE* handle) {
    if (handle == nullptr) {
        return FT_INVALID_PARAMETER;
    }
    *handle = nullptr;
    if (flags != FT_OPEN_BY_SERIAL_NUMBER) {
        return FT_INVALID_PARAMETER;  // by description or location: not offered here
    }
    for (const Attached& attached : Scan()) {
        if (attached.serialNumber == serialNumber) {
            return OpenAttached(attached, handle);
        }
    }
    return FT_DEVICE_NOT_FOUND;
}

std::shared_ptr<D2xxTtyDevice> D2xxSimBackend::Find(FT_HANDLE handle) const {
    const std::lock_guard lock(mutex_);
    const auto found = open_.find(handle);
    return found == open_.end() ? nullptr : found->second.device;
}

// Erasing under the lock makes a second FT_Close of the same handle fail with FT_INVALID_HANDLE.
// The device's own Close result is not returned, so an open handle always closes with FT_OK.
FT_STATUS D2xxSimBackend::FT_Close(FT_HANDLE handle) {
    std::shared_ptr<D2xxTtyDevice> device;
    {
        const std::lock_guard lock(mutex_);
        const auto found = open_.find(handle);
        if (found == open_.end()) {
            return FT_INVALID_HANDLE;
        }
        device = std::move(found->second.device);
        open_.erase(found);
    }
    // Outside the lock: closing waits until the calls under way on other threads have ended.
    device->Close();
    return FT_OK;
}

// For an unknown handle the count, when given, is set to 0; an open handle leaves the count to the
// device.
FT_STATUS D2xxSimBackend::FT_Read(FT_HANDLE handle, void* buffer, std::uint32_t count,
                                  std::uint32_t* bytesRead) {
    const auto device = Find(handle);
    if (!device) {
        if (bytesRead != nullptr) {
            *bytesRead = 0;
        }
        return FT_INVALID_HANDLE;
    }
    return device->Read(buffer, count, bytesRead);
}

FT_STATUS D2xxSimBackend::FT_Write(FT_HANDLE handle, const void* buffer, std::uint32_t count,
                                   std::uint32_t* bytesWritten) {
    const auto device = Find(handle);
    if (!device) {
        if (bytesWritten != nullptr) {
            *bytesWritten = 0;
        }
        return FT_INVALID_HANDLE;
    }
    return device->Write(buffer, count, bytesWritten);
}

// From here on, each setting call gives FT_INVALID_HANDLE for a handle not in open_, and otherwise
// passes its arguments unchanged to the device. Setting and clearing DTR and RTS each use one
// method with true or false.
FT_STATUS D2xxSimBackend::FT_Purge(FT_HANDLE handle, std::uint32_t mask) {
    const auto device = Find(handle);
    return device ? device->Purge(mask) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxSimBackend::FT_ResetDevice(FT_HANDLE handle) {
    const auto device = Find(handle);
    return device ? device->ResetDevice() : FT_INVALID_HANDLE;
}

FT_STATUS D2xxSimBackend::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    const auto device = Find(handle);
    return device ? device->SetBaudRate(baudRate) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxSimBackend::FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                    std::uint8_t stopBits, std::uint8_t parity) {
    const auto device = Find(handle);
    return device ? device->SetDataCharacteristics(wordLength, stopBits, parity)
                  : FT_INVALID_HANDLE;
}

FT_STATUS D2xxSimBackend::FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl,
                                            std::uint8_t xon, std::uint8_t xoff) {
    const auto device = Find(handle);
    return device ? device->SetFlowControl(flowControl, xon, xoff) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxSimBackend::FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                                         std::uint32_t writeTimeoutMs) {
    const auto device = Find(handle);
    return device ? device->SetTimeouts(readTimeoutMs, writeTimeoutMs) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxSimBackend::FT_SetDtr(FT_HANDLE handle) {
    const auto device = Find(handle);
    return device ? device->SetDtr(true) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxSimBackend::FT_ClrDtr(FT_HANDLE handle) {
    const auto device = Find(handle);
    return device ? device->SetDtr(false) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxSimBackend::FT_SetRts(FT_HANDLE handle) {
    const auto device = Find(handle);
    return device ? device->SetRts(true) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxSimBackend::FT_ClrRts(FT_HANDLE handle) {
    const auto device = Find(handle);
    return device ? device->SetRts(false) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxSimBackend::FT_SetResetPipeRetryCount(FT_HANDLE handle, std::uint32_t count) {
    const auto device = Find(handle);
    return device ? device->SetResetPipeRetryCount(count) : FT_INVALID_HANDLE;
}

FT_STATUS D2xxSimBackend::FT_CyclePort(FT_HANDLE handle) {
    const auto device = Find(handle);
    return device ? device->CyclePort() : FT_INVALID_HANDLE;
}

// Scans before taking the lock; an empty or missing folder gives a count of 0 and still FT_OK.
FT_STATUS D2xxSimBackend::FT_CreateDeviceInfoList(std::uint32_t* deviceCount) {
    if (deviceCount == nullptr) {
        return FT_INVALID_PARAMETER;
    }
    std::vector<Attached> attached = Scan();
    *deviceCount = static_cast<std::uint32_t>(attached.size());
    const std::lock_guard lock(mutex_);
    list_ = std::move(attached);
    return FT_OK;
}

// Indices refer to the last stored list, not the folder; before any list, every index gives
// FT_DEVICE_NOT_FOUND.
FT_STATUS D2xxSimBackend::FT_GetDeviceInfoDetail(std::uint32_t index, FtDeviceInfo* info) {
    if (info == nullptr) {
        return FT_INVALID_PARAMETER;
    }
    const std::lock_guard lock(mutex_);
    if (index >= list_.size()) {
        return FT_DEVICE_NOT_FOUND;
    }
    const Attached& attached = list_[index];
    *info = FtDeviceInfo{};
    info->flags = attached.flags;
    info->type = kDeviceType;
    info->id = kDeviceId;
    // Location is the 1-based place in the list: index 0 reports 1.
    info->location = index + 1;
    info->serialNumber = attached.serialNumber;
    info->description = kDescription;
    // The handle is matched by serial number against open_ as it is now, so it reflects opens and
    // closes made after the list was stored.
    for (const auto& [handle, entry] : open_) {
        if (entry.serialNumber == attached.serialNumber) {
            info->handle = handle;
        }
    }
    return FT_OK;
}

// An unknown handle is ignored, here and in AllowTransfers.
void D2xxSimBackend::CancelTransfers(FT_HANDLE handle) {
    if (const auto device = Find(handle)) {
        device->CancelTransfers();
    }
}

void D2xxSimBackend::AllowTransfers(FT_HANDLE handle) {
    if (const auto device = Find(handle)) {
        device->AllowTransfers();
    }
}

std::optional<D2xxTtyDevice::Lines> D2xxSimBackend::LineState(FT_HANDLE handle) const {
    const auto device = Find(handle);
    if (!device) {
        return std::nullopt;
    }
    return device->LineState();
}

}  // namespace rcterm
