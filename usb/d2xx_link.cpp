/*
 * Wraps one open D2XX handle as a Transport, sending reads, writes, purges and line changes
 * through the D2xx backend. Calls given a location number pass their status on to RaiseLinkError.
 * The handle and the cancel flag are atomics, so another thread can close the link or cut
 * transfers short while the owner waits inside a call. CancelTransfers sets the flag, wakes Pause
 * and asks the backend to end its pending call, and transfers stay cut until AllowTransfers.
 */
#include "usb/d2xx_link.h"

#include <array>
#include <limits>

namespace rcterm {

namespace {

constexpr std::size_t kDrainChunk = 512;
constexpr std::chrono::milliseconds kPulseLength{1000};

// The D2XX calls take 32-bit counts; the link never moves more than a data frame at once.
std::uint32_t Count32(std::size_t count) {
    // Larger counts are clamped rather than wrapped: a count of 2^32 + 5 becomes 4294967295, not
    // 5.
    return count > std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(count);
}

// Only a non-negative location reaches RaiseLinkError; without one, the status travels back in the
// Transfer alone.
void Test(FT_STATUS status, int location) {
    if (location >= 0) {
        RaiseLinkError(LinkKind::Usb, status, location);
    }
}

}  // namespace

D2xxLink::D2xxLink(D2xx& library, FT_HANDLE handle) : library_(library), handle_(handle) {}

D2xxLink::~D2xxLink() {
    Close();
}

bool D2xxLink::IsOpen() const {
    return Handle() != nullptr;
}

Transfer D2xxLink::ReadOnce(std::uint8_t* buffer, std::size_t count, int location) {
    Transfer transfer;
    const FT_HANDLE handle = Handle();
    // A closed or cancelled link, or an empty request, returns the default Transfer without
    // calling the library.
    if (handle == nullptr || Cancelled() || count == 0) {
        return transfer;
    }
    std::uint32_t read = 0;
    const FT_STATUS status = library_.FT_Read(handle, buffer, Count32(count), &read);
    // The count is capped at what was asked, so callers never step past their buffer.
    transfer.count = read > count ? count : read;
    transfer.status = status == FT_OK ? kStatusOk : status;
    Test(status, location);
    return transfer;
}

Transfer D2xxLink::LinkRead(std::uint8_t* buffer, std::size_t count, int location) {
    Transfer total;
    while (total.count < count) {
        const Transfer part = ReadOnce(buffer + total.count, count - total.count, location);
        total.count += part.count;
        total.status = part.status;
        // A read that brings nothing ends the loop: asking for 100 and getting 60 then 0 gives a
        // count of 60 with the second read's status.
        if (part.count == 0) {
            break;
        }
    }
    return total;
}

Transfer D2xxLink::LinkWrite(const std::uint8_t* buffer, std::size_t count, int location) {
    Transfer transfer;
    const FT_HANDLE handle = Handle();
    if (handle == nullptr || Cancelled()) {
        return transfer;
    }
    std::uint32_t written = 0;
    const FT_STATUS status = library_.FT_Write(handle, buffer, Count32(count), &written);
    transfer.count = written > count ? count : written;
    transfer.status = status == FT_OK ? kStatusOk : status;
    Test(status, location);
    return transfer;
}

void D2xxLink::PurgeLink(int location) {
    if (const FT_HANDLE handle = Handle()) {
        Test(library_.FT_Purge(handle, FT_PURGE_RX | FT_PURGE_TX), location);
    }
}

void D2xxLink::DrainLink(int location) {
    std::array<std::uint8_t, kDrainChunk> chunk{};
    // Stops only at a read that brings nothing, so it always spends at least one read time-out.
    while (ReadOnce(chunk.data(), chunk.size(), location).count > 0) {
    }
}

void D2xxLink::PulseDtr() {
    const FT_HANDLE handle = Handle();
    if (handle == nullptr) {
        return;
    }
    library_.FT_ClrDtr(handle);
    library_.FT_SetRts(handle);
    Pause(kPulseLength);
    // Even a cut-short pulse leaves the lines as connected: the amplifier must not stay off.
    if (Handle() == handle) {
        library_.FT_SetDtr(handle);
        library_.FT_ClrRts(handle);
    }
}

void D2xxLink::SetTimeouts(std::chrono::milliseconds read, std::chrono::milliseconds write,
                           int location) {
    if (const FT_HANDLE handle = Handle()) {
        Test(library_.FT_SetTimeouts(handle, static_cast<std::uint32_t>(read.count()),
                                     static_cast<std::uint32_t>(write.count())),
             location);
    }
}

bool D2xxLink::Pause(std::chrono::milliseconds pause) {
    std::unique_lock lock(waitMutex_);
    // The predicate is true when cancelled, which makes a cut wait return false.
    return !waitWake_.wait_for(lock, pause, [this] { return Cancelled(); });
}

void D2xxLink::CyclePort() {
    if (const FT_HANDLE handle = Handle()) {
        library_.FT_CyclePort(handle);
    }
}

void D2xxLink::CancelTransfers() {
    {
        // Setting the flag under the mutex keeps Pause from checking it and then sleeping through
        // this notify.
        const std::lock_guard lock(waitMutex_);
        cancelled_ = true;
    }
    waitWake_.notify_all();
    // The read under way waits inside the library: only the library can cut it short.
    if (const FT_HANDLE handle = Handle()) {
        library_.CancelTransfers(handle);
    }
}

void D2xxLink::AllowTransfers() {
    if (const FT_HANDLE handle = Handle()) {
        library_.AllowTransfers(handle);
    }
    cancelled_ = false;
}

void D2xxLink::Close() {
    // Cancelling first makes a read on another thread return before the handle goes away.
    CancelTransfers();
    // The exchange lets only one caller get the handle, so Close and the destructor never close it
    // twice.
    if (const FT_HANDLE handle = handle_.exchange(nullptr)) {
        library_.FT_Close(handle);
    }
}

}  // namespace rcterm
