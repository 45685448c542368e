/*
 * Opens and drives the USB link through the D2XX interface in devices_. Connect retries the open,
 * then Configure applies fixed settings and records the failing call's location in
 * failureLocation_ for RaiseConnectFailure. Every other method expects a link from Connect and
 * reaches its D2xxLink through UsbLinkOf; fixed waits go through Pause.
 */
#include "program/usb_link_procedure.h"

#include <stdexcept>
#include <utility>

#include "link/command_frame.h"
#include "link/locations.h"
#include "usb/d2xx.h"
#include "usb/d2xx_link.h"
#include "usb/usb_firmware_flasher.h"

namespace rcterm {

namespace {

constexpr int kConnectAttempts = 100;
constexpr std::chrono::milliseconds kConnectRetryPause{300};
constexpr std::uint32_t kResetPipeRetries = 10000;
constexpr std::uint32_t kUsbBaudRate = 115200;
constexpr std::chrono::milliseconds kOnlineTimeouts{1200};
constexpr std::chrono::milliseconds kUpdateTimeouts{3000};
// The amplifier's USB side needs these pauses around the going-online code.
constexpr std::chrono::milliseconds kOnlineSettle{1100};

}  // namespace

D2xxLink& UsbLinkOf(Transport& link) {
    // dynamic_cast yields null for any other Transport, so a link from another procedure throws
    // instead of being used as a D2XX handle.
    if (auto* usb = dynamic_cast<D2xxLink*>(&link)) {
        return *usb;
    }
    throw std::invalid_argument("the USB link procedure needs a link it opened");
}

UsbLinkProcedure::UsbLinkProcedure(D2xx& devices, Sleep sleep)
    : devices_(devices), sleep_(std::move(sleep)), failureLocation_(kLocUsbOpen) {}

ConnectResult UsbLinkProcedure::Connect(const LinkTarget& target, int, ConnectObserver& observer) {
    ConnectResult result;
    // Reset on every call, so a failed open that follows an earlier configuration failure reports
    // the open location.
    failureLocation_ = kLocUsbOpen;
    // An enabled but empty ID falls back to opening the first device, index 0.
    const bool byId = target.usbIdEnabled && !target.usbId.empty();
    FT_HANDLE handle = nullptr;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        handle = nullptr;
        const FT_STATUS status =
            byId ? devices_.FT_OpenEx(target.usbId, FT_OPEN_BY_SERIAL_NUMBER, &handle)
                 : devices_.FT_Open(0, &handle);
        observer.AttemptMade();
        result.status = status;
        if (status == FT_OK) {
            break;
        }
        handle = nullptr;
        // The pause also follows the last failed attempt, so a device that never opens costs 100 ×
        // 300 ms, about 30 s, unless the observer aborts first.
        if (!observer.PauseUnlessAborted(kConnectRetryPause)) {
            result.status = kStatusAborted;
            return result;
        }
    }
    if (result.status != FT_OK) {
        return result;
    }
    // A device left open after a refused setting would make every later attempt fail.
    const FT_STATUS configured = Configure(handle);
    if (configured != FT_OK) {
        devices_.FT_Close(handle);
        result.status = configured;
        return result;
    }
    result.link = std::make_unique<D2xxLink>(devices_, handle);
    return result;
}

FT_STATUS UsbLinkProcedure::Configure(FT_HANDLE handle) {
    struct Step {
        int location;
        std::function<FT_STATUS()> call;
    };
    // Steps run in this order and stop at the first status other than FT_OK. Read and write
    // timeouts both start at the online 1200 ms, which EndUpdate restores after an update.
    const Step steps[] = {
        {kLocUsbResetPipeRetryCount,
         [&] { return devices_.FT_SetResetPipeRetryCount(handle, kResetPipeRetries); }},
        {kLocUsbResetDevice, [&] { return devices_.FT_ResetDevice(handle); }},
        {kLocUsbBaudRate, [&] { return devices_.FT_SetBaudRate(handle, kUsbBaudRate); }},
        {kLocUsbDataCharacteristics,
         [&] {
             return devices_.FT_SetDataCharacteristics(handle, FT_BITS_8, FT_STOP_BITS_1,
                                                       FT_PARITY_NONE);
         }},
        {kLocUsbFlowControl,
         [&] { return devices_.FT_SetFlowControl(handle, FT_FLOW_NONE, 0, 0); }},
        {kLocUsbTimeouts,
         [&] {
             return devices_.FT_SetTimeouts(handle,
                                            static_cast<std::uint32_t>(kOnlineTimeouts.count()),
                                            static_cast<std::uint32_t>(kOnlineTimeouts.count()));
         }},
        {kLocUsbSetDtr, [&] { return devices_.FT_SetDtr(handle); }},
        {kLocUsbClearRts, [&] { return devices_.FT_ClrRts(handle); }},
    };
    for (const Step& step : steps) {
        const FT_STATUS status = step.call();
        if (status != FT_OK) {
            // Only a failing step overwrites the location, so after a success it still holds
            // kLocUsbOpen from Connect.
            failureLocation_ = step.location;
            return status;
        }
    }
    return FT_OK;
}

void UsbLinkProcedure::RaiseConnectFailure(int status) {
    RaiseLinkError(LinkKind::Usb, status, failureLocation_);
}

void UsbLinkProcedure::GoOnline(Transport& link) {
    // Disconnecting or closing cuts these waits short, as it does a transfer.
    if (!Pause(link, kOnlineSettle)) {
        return;
    }
    SendKey(link, LinkKind::Usb, kCodeGoOnline);
    Pause(link, kOnlineSettle);
}

bool UsbLinkProcedure::Pause(Transport& link, std::chrono::milliseconds pause) {
    // With an injected sleep the wait always runs in full and reports true; without one the link
    // decides.
    if (sleep_) {
        sleep_(pause);
        return true;
    }
    return UsbLinkOf(link).Pause(pause);
}

PollOutcome UsbLinkProcedure::Poll(Transport& link, std::span<std::uint8_t, kReplyBufferSize> reply,
                                   std::uint8_t& statusByte) {
    D2xxLink& usb = UsbLinkOf(link);
    // Each field but the sync run and the payload is one tested FT_Read.
    return ExchangeDisplayPoll(link, LinkKind::Usb, reply, statusByte,
                               [&usb](std::uint8_t* buffer, std::size_t count, int location) {
                                   return usb.ReadOnce(buffer, count, location).count;
                               });
}

void UsbLinkProcedure::PrepareUpdate(Transport& link) {
    SendKey(link, LinkKind::Usb, kCodePrepareUpdate);
}

bool UsbLinkProcedure::Flash(Transport& link, FlashJob job, FlashReport& report) {
    D2xxLink& usb = UsbLinkOf(link);
    // The flasher's waits go through Pause, so they use the injected sleep too; whether a wait was
    // cut short is dropped here.
    return UsbFirmwareFlasher(usb, std::move(job), report,
                              [this, &usb](std::chrono::milliseconds pause) { Pause(usb, pause); })
        .Run();
}

void UsbLinkProcedure::BeginUpdate(Transport& link) {
    // Raises both timeouts to 3000 ms for the update, with its own location for a failure;
    // EndUpdate puts back the 1200 ms set by Configure.
    UsbLinkOf(link).SetTimeouts(kUpdateTimeouts, kUpdateTimeouts, kLocUpdateTimeouts);
}

void UsbLinkProcedure::EndUpdate(Transport& link) {
    UsbLinkOf(link).SetTimeouts(kOnlineTimeouts, kOnlineTimeouts);
}

void UsbLinkProcedure::LinkLost(Transport& link) {
    UsbLinkOf(link).CyclePort();
}

}  // namespace rcterm
