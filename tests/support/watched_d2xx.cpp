/*
 * Wraps inner_ and logs most D2XX calls with a time, optionally replacing a call's status with a
 * failure chosen by text prefix. Each logged method builds the call's text and passes it, with the
 * inner call, to Record. The read, write and device-list calls go straight to inner_ and are never
 * logged. Calls, Texts and Clear work on the same log under the mutex.
 */
#include "support/watched_d2xx.h"

#include <optional>

namespace rcterm::test {

std::vector<WatchedD2xx::Call> WatchedD2xx::Calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> WatchedD2xx::Texts() const {
    std::vector<std::string> texts;
    // Calls() copies under the lock, so the texts come from a snapshot.
    for (const Call& call : Calls()) {
        texts.push_back(call.text);
    }
    return texts;
}

void WatchedD2xx::Clear() {
    const std::lock_guard lock(mutex_);
    calls_.clear();
}

void WatchedD2xx::Fail(std::string prefix, FT_STATUS status) {
    const std::lock_guard lock(mutex_);
    // Failures are kept in the order added and never removed; Clear empties only the log.
    failures_.emplace_back(std::move(prefix), status);
}

template <typename Make>
FT_STATUS WatchedD2xx::Record(std::string text, Make call) {
    std::optional<FT_STATUS> failure;
    {
        const std::lock_guard lock(mutex_);
        // The loop does not stop at a match, so the last added prefix that matches wins. After
        // "FT_Set" and then "FT_SetBaudRate", baud-rate calls answer the second status.
        for (const auto& [prefix, status] : failures_) {
            if (text.starts_with(prefix)) {
                failure = status;
            }
        }
    }
    // A failing call never reaches inner_. The lock is not held while inner_ runs, so other
    // threads can log meanwhile.
    const FT_STATUS status = failure ? *failure : call();
    const std::lock_guard lock(mutex_);
    // The time is taken after the inner call returns, so the log is ordered by when calls
    // finished, not when they started.
    calls_.push_back({std::move(text), std::chrono::steady_clock::now()});
    return status;
}

FT_STATUS WatchedD2xx::FT_Open(int deviceNumber, FT_HANDLE* handle) {
    return Record("FT_Open " + std::to_string(deviceNumber),
                  [&] { return inner_.FT_Open(deviceNumber, handle); });
}

FT_STATUS WatchedD2xx::FT_OpenEx(const std::string& serialNumber, std::uint32_t flags,
                                 FT_HANDLE* handle) {
    // The text has only the serial number; flags are passed on but not logged, so a prefix cannot
    // tell flags apart.
    return Record("FT_OpenEx " + serialNumber,
                  [&] { return inner_.FT_OpenEx(serialNumber, flags, handle); });
}

FT_STATUS WatchedD2xx::FT_Close(FT_HANDLE handle) {
    return Record("FT_Close", [&] { return inner_.FT_Close(handle); });
}

FT_STATUS WatchedD2xx::FT_Read(FT_HANDLE handle, void* buffer, std::uint32_t count,
                               std::uint32_t* bytesRead) {
    // Reads are not logged and never get a scripted failure; writes below are handled the same
    // way.
    return inner_.FT_Read(handle, buffer, count, bytesRead);
}

FT_STATUS WatchedD2xx::FT_Write(FT_HANDLE handle, const void* buffer, std::uint32_t count,
                                std::uint32_t* bytesWritten) {
    return inner_.FT_Write(handle, buffer, count, bytesWritten);
}

FT_STATUS WatchedD2xx::FT_Purge(FT_HANDLE handle, std::uint32_t mask) {
    return Record("FT_Purge " + std::to_string(mask),
                  [&] { return inner_.FT_Purge(handle, mask); });
}

FT_STATUS WatchedD2xx::FT_ResetDevice(FT_HANDLE handle) {
    return Record("FT_ResetDevice", [&] { return inner_.FT_ResetDevice(handle); });
}

FT_STATUS WatchedD2xx::FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) {
    return Record("FT_SetBaudRate " + std::to_string(baudRate),
                  [&] { return inner_.FT_SetBaudRate(handle, baudRate); });
}

FT_STATUS WatchedD2xx::FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                 std::uint8_t stopBits, std::uint8_t parity) {
    return Record(
        "FT_SetDataCharacteristics " + std::to_string(wordLength) + " " + std::to_string(stopBits) +
            " " + std::to_string(parity),
        [&] { return inner_.FT_SetDataCharacteristics(handle, wordLength, stopBits, parity); });
}

FT_STATUS WatchedD2xx::FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl,
                                         std::uint8_t xon, std::uint8_t xoff) {
    // Only the flow control value is in the text; xon and xoff are not.
    return Record("FT_SetFlowControl " + std::to_string(flowControl),
                  [&] { return inner_.FT_SetFlowControl(handle, flowControl, xon, xoff); });
}

FT_STATUS WatchedD2xx::FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                                      std::uint32_t writeTimeoutMs) {
    return Record(
        "FT_SetTimeouts " + std::to_string(readTimeoutMs) + " " + std::to_string(writeTimeoutMs),
        [&] { return inner_.FT_SetTimeouts(handle, readTimeoutMs, writeTimeoutMs); });
}

FT_STATUS WatchedD2xx::FT_SetDtr(FT_HANDLE handle) {
    return Record("FT_SetDtr", [&] { return inner_.FT_SetDtr(handle); });
}

FT_STATUS WatchedD2xx::FT_ClrDtr(FT_HANDLE handle) {
    return Record("FT_ClrDtr", [&] { return inner_.FT_ClrDtr(handle); });
}

FT_STATUS WatchedD2xx::FT_SetRts(FT_HANDLE handle) {
    return Record("FT_SetRts", [&] { return inner_.FT_SetRts(handle); });
}

FT_STATUS WatchedD2xx::FT_ClrRts(FT_HANDLE handle) {
    return Record("FT_ClrRts", [&] { return inner_.FT_ClrRts(handle); });
}

FT_STATUS WatchedD2xx::FT_SetResetPipeRetryCount(FT_HANDLE handle, std::uint32_t count) {
    return Record("FT_SetResetPipeRetryCount " + std::to_string(count),
                  [&] { return inner_.FT_SetResetPipeRetryCount(handle, count); });
}

FT_STATUS WatchedD2xx::FT_CyclePort(FT_HANDLE handle) {
    return Record("FT_CyclePort", [&] { return inner_.FT_CyclePort(handle); });
}

FT_STATUS WatchedD2xx::FT_CreateDeviceInfoList(std::uint32_t* deviceCount) {
    // Device listing passes through unlogged, so Fail prefixes never apply to it or to the detail
    // query below.
    return inner_.FT_CreateDeviceInfoList(deviceCount);
}

FT_STATUS WatchedD2xx::FT_GetDeviceInfoDetail(std::uint32_t index, FtDeviceInfo* info) {
    return inner_.FT_GetDeviceInfoDetail(index, info);
}

}  // namespace rcterm::test
