// The main window's side of the connection and the firmware update: what each state of the
// link and of an update shows and offers.
#include <QAction>

#include "app/connection_window.h"
#include "app/main_actions.h"
#include "app/mainform.h"

namespace rcterm {

ConnectionWindow::~ConnectionWindow() = default;

LinkTarget TForm1::Target() const {
    LinkTarget target(settings_.comNumber);
    target.usbId = settings_.FTDI_ID_String;
    target.usbIdEnabled = settings_.FTDI_ID_StringEnable;
    return target;
}

int TForm1::BaudIndex() const {
    return settings_.baudIndex;
}

QPoint TForm1::Origin() const {
    return pos();
}

void TForm1::ShowLinkState(LinkState state) {
    MainActions& a = *actions_;
    switch (state) {
        case LinkState::Connecting:
            // Disconnect may have been offered while a reconnect waited for its next connect.
            a.actClose->setEnabled(false);
            a.actOpen->setEnabled(false);
            a.actConfigureConnection->setEnabled(false);
            break;
        case LinkState::Offline:
            DisableKeyActions();
            SetLamps(0);
            a.actLoadUpdate->setEnabled(false);
            a.actFreeze->setEnabled(false);
            a.actClose->setEnabled(false);
            a.actOpen->setEnabled(true);
            a.actConfigureConnection->setEnabled(true);
            SetDisplayOnline(false);
            break;
        case LinkState::Online:
            SetDisplayOnline(true);
            a.actOpen->setEnabled(false);
            a.actConfigureConnection->setEnabled(false);
            a.actClose->setEnabled(true);
            a.actSave->setEnabled(false);
            EnableKeyActions();
            // Freeze is offered while online, so that a still image can be taken at all; each
            // connection starts with a live picture.
            a.actFreeze->setChecked(false);
            a.actFreeze->setEnabled(true);
            break;
    }
}

void TForm1::ShowReply(const std::array<std::uint8_t, kReplyBufferSize>& reply,
                       std::uint8_t statusByte) {
    SetLamps(static_cast<std::uint8_t>(~statusByte));
    actions_->actLoadUpdate->setEnabled(UpdateAllowed(statusByte));
    // The same screen again, polled from a panel that stands still, costs no paint; the lamps
    // change only where their colour does.
    if (DrawScreen(reply)) {
        FormPaint();
    }
}

void TForm1::ClearReply() {
    if (ClearDisplay()) {
        FormPaint();
    }
    SetLamps(0);
    actions_->actLoadUpdate->setEnabled(false);
}

void TForm1::ShowUpdateRunning(bool keepBasicKeypad) {
    MainActions& a = *actions_;
    a.actLoadUpdate->setEnabled(false);
    a.actClose->setEnabled(false);
    a.actExit->setEnabled(false);
    a.actKeypad->setEnabled(false);
    if (!keepBasicKeypad) {
        a.actJKeypad->setEnabled(false);
    }
    DisableKeyActions();
}

void TForm1::ShowUpdateEnded(bool online) {
    MainActions& a = *actions_;
    a.actExit->setEnabled(true);
    a.actKeypad->setEnabled(true);
    a.actJKeypad->setEnabled(true);
    if (online) {
        a.actLoadUpdate->setEnabled(true);
        a.actClose->setEnabled(true);
        EnableKeyActions();
    }
}

void TForm1::ConfigureConnection() {
    actConfigureConnectionExecute();
}

}  // namespace rcterm
