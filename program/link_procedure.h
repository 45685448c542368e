#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "firmware/firmware_flasher.h"
#include "link/display_poll.h"
#include "link/link_errors.h"

namespace rcterm {

class D2xx;
class PortOpener;
class Transport;
struct ProgramDescription;

// Where a connect goes: a COM port number, or a device named directly (the command line); for
// rcterm-usb the FTDI device whose serial number is usbId when usbIdEnabled, else the first.
struct LinkTarget {
    LinkTarget(int com = 0, std::string device = {})
        : comNumber(com), devicePath(std::move(device)) {}

    int comNumber;
    std::string devicePath;
    // FTDI_ID_String and FTDI_ID_StringEnable of the settings.
    std::string usbId;
    bool usbIdEnabled = false;
};

// What a connect sequence tells while it runs, and whether it may go on.
class ConnectObserver {
  public:
    virtual ~ConnectObserver();

    // One open attempt has been made (the wait window's progress).
    virtual void AttemptMade() = 0;
    // The pause between two attempts; false when an abort came meanwhile.
    virtual bool PauseUnlessAborted(std::chrono::milliseconds pause) = 0;
};

// How a connect sequence ended: an open link, or the status of the failure and what the last
// attempt met (so that an unplugged adapter and a missing permission read differently).
struct ConnectResult {
    std::unique_ptr<Transport> link;
    int status = kStatusCantOpen;
    std::string lastFailure;
};

// The link steps of one program: connecting, going online, the poll exchange, the link-failure
// step and the update's link steps. The program description chooses it; the windows and the
// command line drive it.
class LinkProcedure {
  public:
    virtual ~LinkProcedure();

    // Open attempts until one succeeds, an abort comes or the attempts run out.
    virtual ConnectResult Connect(const LinkTarget& target, int baudRate,
                                  ConnectObserver& observer) = 0;
    // The link-failure step of a connect that did not open: throws FT_Exception with the
    // program's message for that status; returns for kStatusOk.
    virtual void RaiseConnectFailure(int status) = 0;
    // Tells the amplifier that the terminal is there and mirrors its display. rcterm-usb's
    // waits 1100 ms before and after it tells, so it belongs on a worker thread.
    virtual void GoOnline(Transport& link) = 0;
    // One display poll: see ExchangeDisplayPoll. May throw FT_Exception on a failed link.
    virtual PollOutcome Poll(Transport& link, std::span<std::uint8_t, kReplyBufferSize> reply,
                             std::uint8_t& statusByte) = 0;
    // Tells the amplifier that an update is about to be chosen.
    virtual void PrepareUpdate(Transport& link) = 0;
    // The update's link steps; true when the amplifier took the package and restarts.
    virtual bool Flash(Transport& link, FlashJob job, FlashReport& report) = 0;
    // Around the update task, on the link the poller no longer uses: the link's settings for
    // the update and back. BeginUpdate may throw FT_Exception; then no update may start.
    virtual void BeginUpdate(Transport& link);
    virtual void EndUpdate(Transport& link);
    // A poll ended in FT_Exception: the step before the link is closed.
    virtual void LinkLost(Transport& link);
};

// The procedure of the program: rcterm-serial's opens its ports with serialPorts, rcterm-usb's
// its FTDI devices with usbDevices (null without one). Both must outlive the procedure.
std::unique_ptr<LinkProcedure> MakeLinkProcedure(const ProgramDescription& description,
                                                 PortOpener& serialPorts,
                                                 D2xx* usbDevices = nullptr);

}  // namespace rcterm
