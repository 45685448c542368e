/*
 * A scripted fake of the D2XX calls. Each call takes the lock, is appended to a text log, and gets
 * its status from Record, which counts calls per name and looks up failures set by Fail. Handles
 * are the addresses of per-device tag slots, so OnHandle can tell which device a handle names and
 * whether it is still open. FT_Read hands out bytes queued by QueueRead, FT_Write collects bytes
 * for Written, and the open and list calls answer from the serial numbers given at construction.
 */
#include "support/recording_d2xx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rcterm::test {

namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char byte[4];
        // The first byte has no leading space, so {0x55, 0x55, 0x01} gives "55 55 01"; four chars
        // hold " XX" and its terminator.
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += byte;
    }
    return text;
}

std::string Args(std::initializer_list<unsigned long> values) {
    std::string text;
    for (const unsigned long value : values) {
        // Values are joined by single spaces, so {8, 1, 0} gives "8 1 0".
        text += (text.empty() ? "" : " ") + std::to_string(value);
    }
    return text;
}

}  // namespace

RecordingD2xx::RecordingD2xx(std::vector<std::string> serialNumbers)
    : serialNumbers_(std::move(serialNumbers)) {}

void RecordingD2xx::Fail(const std::string& name, int nth, FT_STATUS status) {
    const std::lock_guard lock(mutex_);
    // A second Fail for the same name and nth replaces the first.
    failures_[{name, nth}] = status;
}

void RecordingD2xx::QueueRead(std::vector<std::uint8_t> chunk) {
    const std::lock_guard lock(mutex_);
    reads_.push_back(std::move(chunk));
}

std::vector<std::string> RecordingD2xx::Calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingD2xx::CallsOf(const std::vector<std::string>& names) const {
    std::vector<std::string> picked;
    // Calls() copies under the lock, so the filtering runs on a snapshot.
    for (const std::string& call : Calls()) {
        // The name is the text up to the first space. A "bad handle: X" line has the name "bad",
        // so it is picked only when "bad" is among names.
        const std::string name = call.substr(0, call.find(' '));
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            picked.push_back(call);
        }
    }
    return picked;
}

std::vector<std::uint8_t> RecordingD2xx::Written() const {
    const std::lock_guard lock(mutex_);
    return written_;
}

bool RecordingD2xx::IsOpen(std::size_t device) const {
    const std::lock_guard lock(mutex_);
    return device < kMaxDevices && open_[device];
}

FT_STATUS RecordingD2xx::Record(const std::string& name, const std::string& arguments) {
    calls_.push_back(arguments.empty() ? name : name + " " + arguments);
    // Counts start at 1 per name. A failure for this exact nth is looked up before the one for 0.
    // With Fail("FT_Read", 2, A) and Fail("FT_Read", 0, B), the first three reads answer B, A, B.
    const int nth = ++counts_[name];
    for (const int key : {nth, 0}) {
        const auto failure = failures_.find({name, key});
        if (failure != failures_.end()) {
            return failure->second;
        }
    }
    return FT_OK;
}

FT_STATUS RecordingD2xx::OnHandle(FT_HANDLE handle, const std::string& name,
                                  const std::string& arguments) {
    for (std::size_t device = 0; device < kMaxDevices; ++device) {
        // A handle is valid only when it is the address of an open device's tag. tags_ is a member
        // array, so these addresses stay fixed for the object's life.
        if (handle == reinterpret_cast<FT_HANDLE>(&tags_[device]) && open_[device]) {
            return Record(name, arguments);
        }
    }
    // A bad handle is logged without arguments and without counting, so it neither uses up nor
    // triggers a scripted nth failure.
    calls_.push_back("bad handle: " + name);
    return FT_INVALID_HANDLE;
}

FT_STATUS RecordingD2xx::OpenDevice(std::size_t device, FT_STATUS status, FT_HANDLE* handle) {
    // A scripted failure wins over every check below. An index past the serial numbers is treated
    // as not attached.
    if (status == FT_OK && device >= serialNumbers_.size()) {
        status = FT_DEVICE_NOT_FOUND;
    }
    if (status == FT_OK && open_[device]) {
        status = FT_DEVICE_NOT_OPENED;  // one process at a time, as the library has it
    }
    if (status == FT_OK) {
        // The handle is written only on success; on failure the caller's value is left as it was.
        open_[device] = true;
        *handle = reinterpret_cast<FT_HANDLE>(&tags_[device]);
    }
    return status;
}

FT_STATUS RecordingD2xx::FT_Open(int deviceNumber, FT_HANDLE* handle) {
    const std::lock_guard lock(mutex_);
    // The call is logged and counted before the number is checked. A negative number therefore
    // still appears in Calls, yet always answers FT_DEVICE_NOT_FOUND, whatever was scripted.
    const FT_STATUS status = Record("FT_Open", std::to_string(deviceNumber));
    return deviceNumber < 0 ? FT_DEVICE_NOT_FOUND
                            : OpenDevice(static_cast<std::size_t>(deviceNumber), status, handle);
}

FT_STATUS RecordingD2xx::FT_OpenEx(const std::string& serialNumber, std::uint32_t flags,
                                   FT_HANDLE* handle) {
    const std::lock_guard lock(mutex_);
    const FT_STATUS status = Record("FT_OpenEx", serialNumber + " " + std::to_string(flags));
    const auto found = std::find(serialNumbers_.begin(), serialNumbers_.end(), serialNumber);
    // Only opening by serial number is served. Any other flags, or an unknown serial, give the
    // scripted failure if there is one, else FT_DEVICE_NOT_FOUND.
    if (flags != FT_OPEN_BY_SERIAL_NUMBER || found == serialNumbers_.end()) {
        return status == FT_OK ? FT_DEVICE_NOT_FOUND : status;
    }
    return OpenDevice(static_cast<std::size_t>(found - serialNumbers_.begin()), status, handle);
}

FT_STATUS RecordingD2xx::FT_Close(FT_HANDLE handle) {
    const std::lock_guard lock(mutex_);
    // The device is marked closed even when a scripted failure is returned, so a second close of
    // the same handle is logged as a bad handle.
    const FT_STATUS status = OnHandle(handle, "FT_Close", "");
    for (std::size_t device = 0; device < kMaxDevices; ++device) {
        if (handle == reinterpret_cast<FT_HANDLE>(&tags_[device])) {
            open_[device] = false;
        }
    }
    return status;
}

FT_STATUS RecordingD2xx::FT_Read(FT_HANDLE handle, void* buffer, std::uint32_t count,
                                 std::uint32_t* bytesRead) {
    const std::lock_guard lock(mutex_);
    *bytesRead = 0;
    // bytesRead was zeroed first, so a bad handle, a scripted failure or an empty queue all report
    // 0 bytes. A failure leaves the queue untouched.
    const FT_STATUS status = OnHandle(handle, "FT_Read", std::to_string(count));
    if (status != FT_OK || reads_.empty()) {
        return status;
    }
    std::vector<std::uint8_t>& chunk = reads_.front();
    // A queued 5-byte chunk read with count 3 gives 3 bytes and keeps 2. The next read of 3 gives
    // those 2 and drops the chunk.
    const std::size_t moved = std::min<std::size_t>(count, chunk.size());
    // An empty chunk moves nothing but is still removed below, which is how a read that brings
    // nothing is scripted.
    if (moved > 0) {
        std::memcpy(buffer, chunk.data(), moved);
    }
    chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(moved));
    if (chunk.empty()) {
        reads_.pop_front();
    }
    *bytesRead = static_cast<std::uint32_t>(moved);
    return status;
}

FT_STATUS RecordingD2xx::FT_Write(FT_HANDLE handle, const void* buffer, std::uint32_t count,
                                  std::uint32_t* bytesWritten) {
    const std::lock_guard lock(mutex_);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // A data block is recorded by its size only.
    const FT_STATUS status = OnHandle(
        handle, "FT_Write", count > 16 ? std::to_string(count) + " bytes" : Hex(bytes, count));
    *bytesWritten = 0;
    // A failed write leaves Written unchanged and reports 0 bytes. In the log, 16 bytes still show
    // as hex, while 17 show as "17 bytes".
    if (status == FT_OK) {
        written_.insert(written_.end(), bytes, bytes + count);
        *bytesWritten = count;
    }
    return status;
}

FT_STATUS RecordingD2xx::FT_Purge(FT_HANDLE handle, std::uint32_t mask) {
    const std::lock_guard lock(mutex_);
    // This, like the setters below, only logs the call on a valid handle and gives its scripted
    // status; the fake keeps no device state from it.
    return OnHandle(handle, "FT_Purge", std::to_string(mask));
}

FT_STATUS RecordingD2xx::FT_ResetDevice(FT_HANDLE handle) {
    const std::lock_guard lock(mutex_);
    return OnHandle(handle, "FT_ResetDevice", "");
}

FT_STATUS RecordingD2xx::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    const std::lock_guard lock(mutex_);
    return OnHandle(handle, "FT_SetBaudRate", std::to_string(baudRate));
}

FT_STATUS RecordingD2xx::FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                   std::uint8_t stopBits, std::uint8_t parity) {
    const std::lock_guard lock(mutex_);
    // The uint8_t values widen to unsigned long, so they print as numbers such as "8 1 0", not as
    // characters.
    return OnHandle(handle, "FT_SetDataCharacteristics", Args({wordLength, stopBits, parity}));
}

FT_STATUS RecordingD2xx::FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl,
                                           std::uint8_t xon, std::uint8_t xoff) {
    const std::lock_guard lock(mutex_);
    return OnHandle(handle, "FT_SetFlowControl", Args({flowControl, xon, xoff}));
}

FT_STATUS RecordingD2xx::FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                                        std::uint32_t writeTimeoutMs) {
    const std::lock_guard lock(mutex_);
    return OnHandle(handle, "FT_SetTimeouts", Args({readTimeoutMs, writeTimeoutMs}));
}

FT_STATUS RecordingD2xx::FT_SetDtr(FT_HANDLE handle) {
    const std::lock_guard lock(mutex_);
    return OnHandle(handle, "FT_SetDtr", "");
}

FT_STATUS RecordingD2xx::FT_ClrDtr(FT_HANDLE handle) {
    const std::lock_guard lock(mutex_);
    return OnHandle(handle, "FT_ClrDtr", "");
}

FT_STATUS RecordingD2xx::FT_SetRts(FT_HANDLE handle) {
    const std::lock_guard lock(mutex_);
    return OnHandle(handle, "FT_SetRts", "");
}

FT_STATUS RecordingD2xx::FT_ClrRts(FT_HANDLE handle) {
    const std::lock_guard lock(mutex_);
    return OnHandle(handle, "FT_ClrRts", "");
}

FT_STATUS RecordingD2xx::FT_SetResetPipeRetryCount(FT_HANDLE handle, std::uint32_t count) {
    const std::lock_guard lock(mutex_);
    return OnHandle(handle, "FT_SetResetPipeRetryCount", std::to_string(count));
}

FT_STATUS RecordingD2xx::FT_CyclePort(FT_HANDLE handle) {
    const std::lock_guard lock(mutex_);
    return OnHandle(handle, "FT_CyclePort", "");
}

FT_STATUS RecordingD2xx::FT_CreateDeviceInfoList(std::uint32_t* deviceCount) {
    const std::lock_guard lock(mutex_);
    *deviceCount = static_cast<std::uint32_t>(serialNumbers_.size());
    // The count is set before the status is known, so it is filled even when a failure is
    // scripted.
    return Record("FT_CreateDeviceInfoList", "");
}

FT_STATUS RecordingD2xx::FT_GetDeviceInfoDetail(std::uint32_t index, FtDeviceInfo* info) {
    const std::lock_guard lock(mutex_);
    const FT_STATUS status = Record("FT_GetDeviceInfoDetail", std::to_string(index));
    // An index past the list answers FT_DEVICE_NOT_FOUND unless a failure was scripted; info is
    // untouched in both cases.
    if (status != FT_OK || index >= serialNumbers_.size()) {
        return status == FT_OK ? FT_DEVICE_NOT_FOUND : status;
    }
    *info = FtDeviceInfo{};
    // Only the serial number is filled; every other field keeps its value-initialised default.
    info->serialNumber = serialNumbers_[index];
    return status;
}

}  // namespace rcterm::test
