#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "firmware/package_file.h"
#include "link/link_kind.h"
#include "link/transport.h"
#include "program/program_description.h"

namespace rcterm {

class PackageReader;
class Transport;

// Status texts of the mirrored display during an update: 40 characters a line.
inline constexpr const char* kFlashTextValidating = "    PACKAGE VALIDATION IN PROGRESS...   ";
inline constexpr const char* kFlashTextStarting = "       STARTING FIRMWARE UPDATE...      ";
inline constexpr const char* kFlashTextSuccess = "    FIRMWARE SUCCESSFULLY UPDATED...    ";
inline constexpr const char* kFlashTextFailed =
    "             PROCESS FAILED.            \n       FIRMWARE UPDATE ABORTED...       ";
inline constexpr const char* kFlashTextInterrupted =
    "          PROCESS INTERRUPTED.          \n       FIRMWARE UPDATE ABORTED...       ";

// The second line of a boot-loader failure's message when no reply came at all: the link failed,
// or the amplifier fell silent. Either way a valid package is not to blame.
inline constexpr const char* kFlashCauseLinkLost =
    "The link to the amplifier was lost; its boot loader may be waiting for a new update.";
inline constexpr const char* kFlashCauseSilent =
    "The amplifier stopped answering; its boot loader may be waiting for a new update.";

// The progress line after each block; progress is in hundredths of a percent.
std::string FlashProgressText(int progress);

// Where an update tells its course: the window shows it on the mirrored display and in message
// boxes, the command line prints it. Every call comes from the thread that runs the update.
class FlashReport {
  public:
    virtual ~FlashReport();

    // One of the status texts above, or a progress line.
    virtual void Status(const std::string& text) = 0;
    // The package or the boot loader refused. The amplifier is sent back online only after
    // this returns, so a message box shown here is read before the display moves again.
    virtual void PackageFailed(const std::string& message) = 0;
    // The link itself failed; nothing more is sent.
    virtual void LinkFailed(const std::string& message) = 0;
    // After the package was found valid and after each block it sent: how far the update got.
    virtual void BlocksSent(int sent, int blocks);
};

// What one update sends and how: the package, how to open it, and the program's rules.
struct FlashJob {
    LinkKind link;
    UpdateRules rules;
    std::string packagePath;  // UTF-8, as the messages show it
    // Opens the package when the header key is known; null when it cannot be opened.
    std::function<std::unique_ptr<PackageFile>()> openPackage;
};

// The frames of an update that a link may write in pieces of its own.
enum class FlashFrame { BlockSelect, Data, Verify, Restart };

// The link steps of a firmware update: the identity query, the boot loader's entry, each block
// with its retries, the final sum and the restart. The caller owns the link for the whole run.
// A link that clears the line or writes its frames otherwise overrides the three steps below.
class FirmwareFlasher {
  public:
    FirmwareFlasher(Transport& link, FlashJob job, FlashReport& report);
    virtual ~FirmwareFlasher();

    // True when the amplifier took the whole package and was restarted. Every failure has been
    // reported when it returns, and the package is closed.
    bool Run();

  protected:
    // Before the package is opened: the line is cleared and the header key chosen.
    virtual std::uint8_t QueryHeaderKey();
    // After an attempt the boot loader did not answer as expected; dataBlock after a data frame.
    virtual void ClearAfterFailedAttempt(bool dataBlock);
    virtual void WriteFrame(const std::vector<std::uint8_t>& frame, FlashFrame which);

  private:
    void EnterBootLoader();
    void SendBlocks(PackageReader& reader, int blocks);
    void VerifyPackage(std::uint32_t packageSum);
    void Restart();
    void RaiseBootLoaderError(int location);

    Transport& link_;
    const FlashJob job_;
    FlashReport& report_;
    // What the last acknowledge or sum read brought.
    Transfer lastReply_;
};

}  // namespace rcterm
