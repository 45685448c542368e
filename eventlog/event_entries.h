#pragma once

#include <chrono>
#include <string>

#include "link/link_kind.h"

namespace rcterm {

struct LinkTarget;

// The texts of the event log's entries, one function per kind of event.

// Where a connect goes, as the entries name it: "COM5 (/dev/ttyUSB0)", a device named directly,
// "FTDI device AMP00001" or "the first FTDI device". device is what the COM port opens.
std::string LinkTargetText(LinkKind kind, const LinkTarget& target, const std::string& device);

std::string ConnectedEntry(const std::string& where, int baudRate);
std::string ConnectFailedEntry(const std::string& where, const std::string& message);
std::string LinkFailureEntry(const std::string& message);
std::string DisconnectedEntry(const std::string& why);
// The amplifier's answers while online, as the link's health judges them.
std::string NotAnsweringEntry();
std::string AnsweringAgainEntry();
std::string DamagedRepliesEntry(int percent);
std::string RepliesSoundAgainEntry();
// The automatic reconnect: it waits seconds after reason, and it starts connect number attempt.
std::string ReconnectWaitingEntry(const std::string& reason, int seconds);
std::string ReconnectAttemptEntry(int attempt);

// Why a connection ended, for DisconnectedEntry.
inline constexpr const char* kDisconnectedByUser = "by the user";
inline constexpr const char* kDisconnectedLinkFailure = "after the link failure";
inline constexpr const char* kDisconnectedNoReply = "as the amplifier stopped answering";
inline constexpr const char* kDisconnectedClosing = "as the program closes";
inline constexpr const char* kDisconnectedWrongBaud =
    "as a firmware update needs another baud rate";

// How a firmware update went; blocks is 0 when the package was refused before it was counted.
struct UpdateOutcome {
    std::string package;
    int blocks = 0;
    int blocksSent = 0;
    bool succeeded = false;
    std::string failure;  // the message the user saw
    std::chrono::steady_clock::duration duration{};
};

std::string UpdateStartedEntry(const std::string& package);
std::string UpdateEndedEntry(const UpdateOutcome& outcome);

std::string SettingsNotSavedEntry(const std::string& message);

}  // namespace rcterm
