/*
 * Implements the serial link procedure. Connect opens the chosen device through the PortOpener
 * with retries and pauses. The other steps pass LinkKind::Serial and serial codes or locations to
 * shared link helpers, or run a FirmwareFlasher over the link.
 */
#include "program/serial_link_procedure.h"

#include <utility>

#include "link/command_frame.h"
#include "link/locations.h"
#include "link/port_opener.h"
#include "link/transport.h"

namespace rcterm {

namespace {

// A pause follows every failed attempt, the last one included. A port that never opens therefore
// costs 100 pauses of 300 ms, 30 s, plus the attempts' own time.
constexpr int kConnectAttempts = 100;
constexpr std::chrono::milliseconds kConnectRetryPause{300};

}  // namespace

ConnectResult SerialLinkProcedure::Connect(const LinkTarget& target, int baudRate,
                                           ConnectObserver& observer) {
    ConnectResult result;
    const bool named = !target.devicePath.empty();
    // With neither a device path nor a COM number, the result keeps its default kStatusCantOpen,
    // and no attempt is reported to the observer.
    if (!named && target.comNumber == 0) {
        result.lastFailure = "no COM port chosen";
        return result;
    }
    // A named device takes precedence over the COM number.
    const std::string device = named ? target.devicePath : ports_.DevicePath(target.comNumber);
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        std::string failure;
        std::unique_ptr<Transport> port = ports_.OpenAttempt(device, baudRate, failure);
        observer.AttemptMade();
        if (port) {
            result.link = std::move(port);
            result.status = kStatusOk;
            return result;
        }
        // Only the latest attempt's reason is kept, so the caller sees what the last try met.
        result.lastFailure = std::move(failure);
        if (!observer.PauseUnlessAborted(kConnectRetryPause)) {
            result.status = kStatusAborted;
            return result;
        }
    }
    // The attempts ran out: status is still kStatusCantOpen, and lastFailure holds the hundredth
    // attempt's reason.
    return result;
}

void SerialLinkProcedure::RaiseConnectFailure(int status) {
    RaiseLinkError(LinkKind::Serial, status, kLocSerialConnect);
}

void SerialLinkProcedure::GoOnline(Transport& link) {
    SendKey(link, LinkKind::Serial, kCodeGoOnline);
}

PollOutcome SerialLinkProcedure::Poll(Transport& link,
                                      std::span<std::uint8_t, kReplyBufferSize> reply,
                                      std::uint8_t& statusByte) {
    return ExchangeDisplayPoll(link, LinkKind::Serial, reply, statusByte);
}

void SerialLinkProcedure::PrepareUpdate(Transport& link) {
    SendKey(link, LinkKind::Serial, kCodePrepareUpdate);
}

bool SerialLinkProcedure::Flash(Transport& link, FlashJob job, FlashReport& report) {
    return FirmwareFlasher(link, std::move(job), report).Run();
}

}  // namespace rcterm
