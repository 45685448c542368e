/*
 * Holds the two fixed program descriptions. Each is built once, on the first call, as a
 * function-local static, and is returned by reference, so all callers share one object that lasts
 * until exit. Designated initializers set the fields in declaration order. Only the serial
 * description has a COM port dialog, a required update baud index and an identity query. The USB
 * one keeps the basic keypad during updates and ends package messages with a location.
 */
#include "program/program_description.h"

#include "link/baud_rates.h"

namespace rcterm {

const ProgramDescription& SerialProgram() {
    // A fallback of 3 here makes an out-of-range preset and a failed read land on the same preset.
    // The eight status panels include port and baud-rate panels that the USB description lacks.
    static const ProgramDescription description{
        .link = LinkKind::Serial,
        .programName = "rcterm-serial",
        .mutexName = "OneInstanceTermQX_FentixAllowed",
        .bringToFrontMessage = "OnlyOneTermQX_Fentix",
        .connectNowMessage = "AutoOpenConnection_232",
        .openSettingsMessage = "AutoConfigConnection_232",
        .desktopId = "net.rcterm.Serial",
        .settingsKey = "Term_QZ_232",
        .presetOutOfRangeFallback = 3,
        .hasComPort = true,
        .connectionDialog = ConnectionDialog::ComPort,
        .windowCaption = "Term_QX_FENTIX_232 Rel.060524_A",
        .messageCaption = "Term_QX_Fentix_232",
        .configureActionCaption = "&Virtual Com Port setting...",
        .waitCaption = "Term_QX_FENTIX_232: Connection in progress...",
        .waitWidth = 245,
        .waitHeight = 101,
        .keypadCaption = "Term_QX_FENTIX_232: Keypad",
        .jkeypadCaption = "Term_QX_FENTIX_232: JKeypad",
        .keypadsPassPosition = true,
        .jkeypadTuneLamp = {3, 4, 61, 10},
        .aboutCaption = "Term_QX_FENTIX_232: Help",
        .aboutTitle = "Term_QX_FENTIX_232",
        .aboutSubtitle = "ZELTRA RS-232 terminal",
        .aboutClientWidth = 311,
        .boldFont = false,
        .statusPanels = {{60, true, "STILL IMAGE"},
                         {30, true, "F5"},
                         {60, true, "W: 9999"},
                         {60, true, "H: 9999"},
                         {100, true, "Port: COM256"},
                         {110, true, "Baud Rate: 115200"},
                         {50, true, "8, 1, N"},
                         {50, false, "RECONNECTING"}},
        .update = {.requiredBaudIndex = kUpdateBaudIndex,
                   .queriesIdentity = true,
                   .keepsBasicKeypad = false,
                   .messagesWithLocation = false},
    };
    // C++ guarantees that the static is initialised once, even when several threads make the first
    // call together.
    return description;
}

const ProgramDescription& UsbProgram() {
    // An empty openSettingsMessage means this program registers no such message. The six status
    // panels replace the port and baud panels with one USB_ID panel, and the fallback preset is 1.
    static const ProgramDescription description{
        .link = LinkKind::Usb,
        .programName = "rcterm-usb",
        .mutexName = "OneInstance_TermQX_FENTIX_USB_Allowed",
        .bringToFrontMessage = "OnlyOne_TermQX_FENTIX_USB",
        .connectNowMessage = "AutoOpenConnection_USB",
        .openSettingsMessage = "",
        .desktopId = "net.rcterm.Usb",
        .settingsKey = "Term_QX_FENTIX_USB",
        .presetOutOfRangeFallback = 1,
        .hasComPort = false,
        .connectionDialog = ConnectionDialog::UsbIdString,
        .windowCaption = "Term_QX_FENTIX_USB - Rel. 060524_A",
        .messageCaption = "Term_QX_FENTIX_USB",
        .configureActionCaption = "&Configure USB connection...",
        .waitCaption = "Term_QX_FENTIX_USB: Connection in progress...",
        .waitWidth = 411,
        .waitHeight = 101,
        .keypadCaption = "Term_QX_FENTIX_USB: Keypad",
        .jkeypadCaption = "Term_QX_FENTIX_USB",
        .keypadsPassPosition = false,
        .jkeypadTuneLamp = {4, 4, 60, 10},
        .aboutCaption = "Term_QX_USB: Help",
        .aboutTitle = "Term_QX_FENTIX_USB",
        .aboutSubtitle = "ZELTRA QX-Fentix USB terminal",
        .aboutClientWidth = 310,
        .boldFont = true,
        .statusPanels = {{70, true, "STILL IMAGE"},
                         {30, true, "F5"},
                         {60, true, "W: 9999"},
                         {60, true, "H: 9999"},
                         {150, true, "USB_ID: Not enabled"},
                         {150, false, "RECONNECTING"}},
        .update = {.requiredBaudIndex = -1,
                   .queriesIdentity = false,
                   .keepsBasicKeypad = true,
                   .messagesWithLocation = true},
    };
    // Returned by reference, like the serial description, so callers must not copy it expecting an
    // independent object to stay in sync.
    return description;
}

}  // namespace rcterm
