#pragma once

#include <string>
#include <vector>

#include "link/link_kind.h"

namespace rcterm {

// One panel of the main window's status bar.
struct StatusPanel {
    int width;
    bool centred;
    // The widest text the panel shows of its own; the panel grows to hold it in the font in use.
    std::string widestText;
};

// A control's place inside its parent, in pixels.
struct ControlBounds {
    int left;
    int top;
    int width;
    int height;
};

// The dialog that chooses the link: the COM port and baud rate, or the USB device's ID string.
enum class ConnectionDialog { ComPort, UsbIdString };

// How the firmware update differs between the two programs.
struct UpdateRules {
    // Only at this baud index is an update allowed; -1 when the link has no baud rate to choose.
    int requiredBaudIndex;
    // The identity query picks the header key; without it only a plain package header passes.
    bool queriesIdentity;
    // The basic keypad's action stays enabled during the update.
    bool keepsBasicKeypad;
    // Package messages end with the location number of the failing step.
    bool messagesWithLocation;
};

// Everything that differs between rcterm-serial and rcterm-usb: names registered with the system,
// the settings key, captions and texts, and the few differences of behaviour. Each program's main
// picks one; no code asks which program it is in any other way.
struct ProgramDescription {
    LinkKind link;
    // The program's file name, as its --help and --version texts name it; also the window class
    // that X11 docks match against the desktop entry's StartupWMClass.
    std::string programName;

    // Single instance and the registered messages; an empty name means the program has none.
    std::string mutexName;
    std::string bringToFrontMessage;
    std::string connectNowMessage;
    std::string openSettingsMessage;

    // The installed desktop entry that starts the program (its file name without ".desktop").
    std::string desktopId;

    // Settings: QSettings("Dravik", settingsKey).
    std::string settingsKey;
    // Replaces a stored current preset outside 1..5 (a failed read still falls back to 3).
    int presetOutOfRangeFallback;
    // COM_ID, ComBaudRate and the basic keypad's own position exist only with a COM port.
    bool hasComPort;
    // What actConfigureConnection opens. The COM port dialog is created after the basic keypad,
    // the ID-string dialog before it.
    ConnectionDialog connectionDialog;

    // Captions and texts.
    std::string windowCaption;
    std::string messageCaption;  // message boxes owned by the main window
    std::string configureActionCaption;
    std::string waitCaption;
    int waitWidth;
    int waitHeight;
    std::string keypadCaption;
    std::string jkeypadCaption;
    // Hiding a keypad window (by its action or its close box) hands its place to the other one.
    // Without it, hiding leaves the other where it is, and a switch shows the new keypad before
    // it hides the old one.
    bool keypadsPassPosition;
    // The TUNE lamp strip of the basic keypad, inside its panel (not the same in both programs).
    ControlBounds jkeypadTuneLamp;
    std::string aboutCaption;
    std::string aboutTitle;
    std::string aboutSubtitle;
    int aboutClientWidth;
    bool boldFont;

    // The last panel tells the health of the link.
    std::vector<StatusPanel> statusPanels;

    UpdateRules update;
};

const ProgramDescription& SerialProgram();
const ProgramDescription& UsbProgram();

}  // namespace rcterm
