#pragma once

#include <chrono>
#include <functional>

#include "program/link_procedure.h"
#include "usb/d2xx.h"

namespace rcterm {

class D2xxLink;

// rcterm-usb's link: an FTDI device opened through D2XX with up to 100 attempts 300 ms apart,
// configured for 115200 baud 8N1, and the five-sync-byte frames of the USB program. Every
// tested call raises FT_Exception with its location number.
class UsbLinkProcedure final : public LinkProcedure {
  public:
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    // sleep makes the fixed waits (going online, a failed data block); tests pass their own.
    // Without one the waits run on the link, which cuts them short with its transfers.
    explicit UsbLinkProcedure(D2xx& devices, Sleep sleep = {});

    // The baud rate is fixed; the one given is not used.
    ConnectResult Connect(const LinkTarget& target, int baudRate,
                          ConnectObserver& observer) override;
    // With the location of the call that failed in the last Connect: the open attempts (1027)
    // or a configuration call.
    void RaiseConnectFailure(int status) override;
    void GoOnline(Transport& link) override;
    PollOutcome Poll(Transport& link, std::span<std::uint8_t, kReplyBufferSize> reply,
                     std::uint8_t& statusByte) override;
    void PrepareUpdate(Transport& link) override;
    bool Flash(Transport& link, FlashJob job, FlashReport& report) override;
    void BeginUpdate(Transport& link) override;
    void EndUpdate(Transport& link) override;
    void LinkLost(Transport& link) override;

  private:
    // One fixed wait; false when the link cut it short.
    bool Pause(Transport& link, std::chrono::milliseconds pause);
    // The open device and its configuration; the status of the first call that failed.
    FT_STATUS Configure(FT_HANDLE handle);

    D2xx& devices_;
    Sleep sleep_;
    // Set by Connect and read by RaiseConnectFailure, both on the connect task's thread.
    int failureLocation_;
};

// The D2XX link under a link that the USB procedure opened; throws std::invalid_argument for
// any other link.
D2xxLink& UsbLinkOf(Transport& link);

}  // namespace rcterm
