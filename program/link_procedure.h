#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "firmware/firmware_flasher.h"
#include "link/display_poll.h"
#include "link/link_errors.h"

namespace rcterm {

class PortOpener;
class Transport;
struct ProgramDescription;

// Where a connect goes: a COM port number, or a device named directly (the command line).
struct LinkTarget {
    int comNumber = 0;
    std::string devicePath;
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
    // Tells the amplifier that the terminal is there and mirrors its display.
    virtual void GoOnline(Transport& link) = 0;
    // One display poll: see ExchangeDisplayPoll. May throw FT_Exception on a failed link.
    virtual PollOutcome Poll(Transport& link, std::span<std::uint8_t, kReplyBufferSize> reply,
                             std::uint8_t& statusByte) = 0;
    // Tells the amplifier that an update is about to be chosen.
    virtual void PrepareUpdate(Transport& link) = 0;
    // The update's link steps; true when the amplifier took the package and restarts.
    virtual bool Flash(Transport& link, FlashJob job, FlashReport& report) = 0;
};

// The procedure of the program, its serial ports opened by serialPorts. Null for rcterm-usb,
// whose procedure over the D2XX device is not built yet.
std::unique_ptr<LinkProcedure> MakeLinkProcedure(const ProgramDescription& description,
                                                 PortOpener& serialPorts);

}  // namespace rcterm
