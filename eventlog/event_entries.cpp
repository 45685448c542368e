/*
 * Builds the event log's message texts, one finished sentence per function, from link targets,
 * connection results, reply health, reconnect steps and firmware update outcomes.
 */
#include "eventlog/event_entries.h"

#include <cstdio>

#include "program/link_procedure.h"

namespace rcterm {

namespace {

std::string Seconds(std::chrono::steady_clock::duration duration) {
    char text[32];
    // One decimal place: a duration of 12.34 seconds reads "12.3 s".
    std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(duration).count());
    return text;
}

}  // namespace

std::string LinkTargetText(LinkKind kind, const LinkTarget& target, const std::string& device) {
    if (kind == LinkKind::Usb) {
        // The USB id is named only when it is both enabled and not empty; otherwise the generic
        // text is used.
        return target.usbIdEnabled && !target.usbId.empty() ? "FTDI device " + target.usbId
                                                            : "the first FTDI device";
    }
    // A device path named directly takes precedence over the COM number.
    if (!target.devicePath.empty()) {
        return target.devicePath;
    }
    if (target.comNumber == 0) {
        return "no COM port";
    }
    const std::string port = "COM" + std::to_string(target.comNumber);
    // Example: comNumber 5 with device "/dev/ttyUSB0" gives "COM5 (/dev/ttyUSB0)", and with an
    // empty device just "COM5".
    return device.empty() ? port : port + " (" + device + ")";
}

std::string ConnectedEntry(const std::string& where, int baudRate) {
    return "Connected to " + where + " at " + std::to_string(baudRate) + " baud";
}

std::string ConnectFailedEntry(const std::string& where, const std::string& message) {
    return "Connecting to " + where + " failed: " + message;
}

std::string LinkFailureEntry(const std::string& message) {
    return "Link failure: " + message;
}

std::string DisconnectedEntry(const std::string& why) {
    return "Disconnected " + why;
}

std::string NotAnsweringEntry() {
    return "The amplifier does not answer (NO REPLY)";
}

std::string AnsweringAgainEntry() {
    return "The amplifier answers again";
}

std::string DamagedRepliesEntry(int percent) {
    return "Damaged replies: " + std::to_string(percent) + "% of the last ones failed their checks";
}

std::string RepliesSoundAgainEntry() {
    return "The replies pass their checks again";
}

std::string ReconnectWaitingEntry(const std::string& reason, int seconds) {
    return "Reconnecting automatically in " + std::to_string(seconds) + " s after: " + reason;
}

std::string ReconnectAttemptEntry(int attempt) {
    return "Reconnecting automatically, attempt " + std::to_string(attempt);
}

std::string UpdateStartedEntry(const std::string& package) {
    return "Firmware update started: " + package;
}

std::string UpdateEndedEntry(const UpdateOutcome& outcome) {
    std::string text = "Firmware update of " + outcome.package;
    text += outcome.succeeded ? " succeeded" : " failed";
    // A package refused before it was counted reports its time alone, with no block figures.
    if (outcome.blocks > 0) {
        text += outcome.succeeded ? ": " : " after ";
        text += std::to_string(outcome.blocksSent) + " of " + std::to_string(outcome.blocks) +
                " blocks";
    }
    text += " in " + Seconds(outcome.duration);
    // Example failure: "Firmware update of p failed after 3 of 10 blocks in 4.2 s: timeout"; a
    // success ends after the time, with no message.
    if (!outcome.succeeded && !outcome.failure.empty()) {
        text += ": " + outcome.failure;
    }
    return text;
}

std::string SettingsNotSavedEntry(const std::string& message) {
    return "Settings not saved: " + message;
}

}  // namespace rcterm
