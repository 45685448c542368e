#pragma once

#include <QPoint>
#include <array>
#include <cstdint>
#include <string>

#include "link/display_poll.h"
#include "program/link_procedure.h"

namespace rcterm {

// What the state of the link offers in the window.
enum class LinkState {
    Connecting,  // attempts under way: no connecting or configuring meanwhile
    Offline,     // no link: connect and configure, nothing else
    Online,      // polling: the keys, Close and Freeze
};

// The part of the main window that the connection and the firmware update drive: the display,
// the lamps and the actions, each state as one group, and the link's settings.
class ConnectionWindow {
  public:
    virtual ~ConnectionWindow();

    // Where a connect goes (the COM port, or the FTDI device and its ID string) and the baud
    // index the user chose.
    virtual LinkTarget Target() const = 0;
    virtual int BaudIndex() const = 0;
    // The window's top-left corner on the screen; the wait window shows near it.
    virtual QPoint Origin() const = 0;

    // The display's online look and the actions of that state.
    virtual void ShowLinkState(LinkState state) = 0;
    // A display reply: the picture, the lamps, and the update offered when the status allows it.
    virtual void ShowReply(const std::array<std::uint8_t, kReplyBufferSize>& reply,
                           std::uint8_t statusByte) = 0;
    // The reply was lost: an empty display, the lamps off, no update offered.
    virtual void ClearReply() = 0;

    // A firmware update holds the actions that could disturb it; the basic keypad's action stays
    // when the program keeps it.
    virtual void ShowUpdateRunning(bool keepBasicKeypad) = 0;
    // The update ended: leaving and the keypads come back, and with a link that is still online
    // its actions too.
    virtual void ShowUpdateEnded(bool online) = 0;
    // The status text of a running update, on the display.
    virtual void ShowProgressText(const std::string& text) = 0;

    // Opens the dialog that chooses the link (after a wrong baud rate or a failed connect).
    virtual void ConfigureConnection() = 0;
};

}  // namespace rcterm
