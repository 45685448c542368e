#include "app/firmware_update.h"

#include <QAction>
#include <QString>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/connection_control.h"
#include "app/main_actions.h"
#include "app/mainform.h"
#include "dialogs/prompts.h"
#include "firmware/package_errors.h"
#include "firmware/package_reader.h"
#include "firmware/upd_exception.h"
#include "link/baud_rates.h"
#include "link/command_frame.h"
#include "link/ft_exception.h"
#include "link/short_replies.h"
#include "link/transport.h"
#include "platform/regular_file.h"
#include "program/program_description.h"

namespace rcterm {

namespace {

// Status texts on the mirrored display: 40 characters a line.
constexpr const char* kTextValidating = "    PACKAGE VALIDATION IN PROGRESS...   ";
constexpr const char* kTextStarting = "       STARTING FIRMWARE UPDATE...      ";
constexpr const char* kTextProgress = "    FIRMWARE UPDATE IN PROGRESS:%3d%%    ";
constexpr const char* kTextSuccess = "    FIRMWARE SUCCESSFULLY UPDATED...    ";
constexpr const char* kTextFailed =
    "             PROCESS FAILED.            \n       FIRMWARE UPDATE ABORTED...       ";
constexpr const char* kTextInterrupted =
    "          PROCESS INTERRUPTED.          \n       FIRMWARE UPDATE ABORTED...       ";

// Names the one rate at which an update is allowed.
QString WrongBaudText(int requiredBaudIndex) {
    return QStringLiteral("Firmware update is allowed \rat %1 Baud only.")
        .arg(BaudRateOfIndex(requiredBaudIndex));
}

constexpr int kEntryAttempts = 10;
constexpr int kSelectAttempts = 3;
constexpr int kDataAttempts = 3;
// Full scale of the progress value: hundredths of a percent.
constexpr int kProgressScale = 10000;
// The amplifier needs this long after the identity query before it takes the next command.
constexpr std::chrono::milliseconds kIdentityWait{3000};

// Location numbers of the boot loader's failures in package messages.
constexpr int kLocEntry = 1560;
constexpr int kLocBlockSelect = 1604;
constexpr int kLocBlockData = 1634;
constexpr int kLocFinalSum = 1660;

void Write(Transport& link, const std::vector<std::uint8_t>& frame) {
    link.LinkWrite(frame.data(), frame.size());
}

std::string ProgressText(int progress) {
    char text[48];
    std::snprintf(text, sizeof text, kTextProgress, progress / 100);
    return text;
}

}  // namespace

FirmwareUpdate::FirmwareUpdate(TForm1& form, ConnectionControl& connection,
                               const ProgramDescription& description, Prompts& prompts,
                               WindowThreadDispatcher& dispatcher)
    : form_(form),
      connection_(connection),
      description_(description),
      prompts_(prompts),
      dispatcher_(dispatcher) {}

FirmwareUpdate::~FirmwareUpdate() {
    WaitForEnd();
}

bool FirmwareUpdate::Running() const {
    return !task_.Done();
}

void FirmwareUpdate::WaitForEnd() {
    if (task_) {
        task_.Wait(dispatcher_);
        task_.Reset();
    }
}

void FirmwareUpdate::actLoadUpdateExecute() {
    if (Running() || !connection_.Online() || connection_.Link() == nullptr) {
        return;
    }
    const QString caption = QString::fromStdString(description_.messageCaption);
    const int requiredBaud = description_.update.requiredBaudIndex;
    if (requiredBaud >= 0 && form_.Settings().baudIndex != requiredBaud) {
        connection_.actCloseExecute();
        prompts_.ShowError(caption, WrongBaudText(requiredBaud));
        form_.actConfigureConnectionExecute();
        return;
    }
    // A pulse of ON still under way ends first: no key code goes out in the middle of it.
    connection_.WaitForPowerOn();
    if (Transport* link = connection_.Link()) {
        SendKey(*link, description_.link, kCodePrepareUpdate);
    }
    const std::optional<QString> path =
        prompts_.ChooseOpenFile("Open Package file", "Package file (.pk4)|*.pk4");
    // The dialog runs the event loop: look at the link again, it may have gone meanwhile.
    Transport* link = connection_.Link();
    if (link == nullptr || !connection_.Online()) {
        return;
    }
    if (!path) {
        SendKey(*link, description_.link, kCodeGoOnline);
        return;
    }
    packagePath_ = path->toStdString();
    // From here until the clean-up the link is the update's alone. The poller's last callbacks
    // run while it is stopped and may enable Firmware update again, so the actions that could
    // send a key, pulse the line or end the connection go off after that, before the task starts.
    connection_.TakeLinkForUpdate();
    if (connection_.Link() != link) {
        connection_.ReturnLinkFromUpdate();  // a link failure ended the connection meanwhile
        return;
    }
    DisableActions();
    WaitForEnd();
    task_ = TFW_UpdateThread::Start([this](WorkerThread& sender) { UpdateNotify(sender); },
                                    [this, link, packagePath = packagePath_](WorkerThread& sender) {
                                        UpdateTask(static_cast<TFW_UpdateThread&>(sender), *link,
                                                   packagePath);
                                    },
                                    dispatcher_);
}

void FirmwareUpdate::UpdateNotify(WorkerThread& sender) {
    auto* task = dynamic_cast<TFW_UpdateThread*>(&sender);
    if (task == nullptr) {
        return;
    }
    form_.ShowProgressText(task->Status());
    if (statusObserver_) {
        statusObserver_(task->Status());
    }
}

// Every path ends in the same clean-up: the link goes back to the poller and the window's
// actions return, whatever step failed.
void FirmwareUpdate::UpdateTask(TFW_UpdateThread& task, Transport& link, const std::string& path) {
    PackageReader reader;
    try {
        task.SetStatus(kTextValidating);
        const std::uint8_t headerKey = QueryHeaderKey(link);
        reader.OpenPackage(RegularFile::Open(path), path, headerKey,
                           !description_.update.queriesIdentity);
        const int blocks = reader.ValidatePackage();
        task.SetStatus(kTextStarting);
        EnterBootLoader(link, path);
        SendBlocks(task, link, reader, blocks, path);
        VerifyPackage(link, reader.PackageSum(), path);
        task.SetStatus(kTextSuccess);
        Restart(link);
    } catch (const Upd_Exception& error) {
        task.SetStatus(kTextFailed);
        const QString message = QString::fromStdString(error.what());
        task.Synchronize([this, &message] {
            prompts_.ShowError(QString::fromStdString(description_.messageCaption), message);
        });
        SendKey(link, description_.link, kCodeGoOnline);
    } catch (const FT_Exception& error) {
        task.SetStatus(kTextInterrupted);
        connection_.ShowLinkError(task, error.what());
    }
    reader.ClosePackage();
    task.Synchronize([this] { CleanUp(); });
}

// A package scrambled for one model opens only when that model answers; any other answer
// leaves the key neutral, so that only a plain header passes.
std::uint8_t FirmwareUpdate::QueryHeaderKey(Transport& link) {
    std::uint8_t headerKey = kHeaderMask;
    if (description_.update.queriesIdentity) {
        Write(link, IdentityQueryFrame());
        if (const std::optional<std::uint8_t> model = ReadShortReply(link)) {
            headerKey = *model;
        }
        std::this_thread::sleep_for(kIdentityWait);
    }
    link.PurgeLink();
    return headerKey;
}

void FirmwareUpdate::EnterBootLoader(Transport& link, const std::string& path) {
    for (int attempt = 0; attempt < kEntryAttempts; ++attempt) {
        SendKey(link, description_.link, kCodeEnterBootLoader);
        if (WaitAck(link)) {
            return;
        }
        link.PurgeLink();
    }
    RaiseBootLoaderError(path, kLocEntry);
}

void FirmwareUpdate::SendBlocks(TFW_UpdateThread& task, Transport& link, PackageReader& reader,
                                int blocks, const std::string& path) {
    const int step = kProgressScale / blocks;
    int progress = 0;
    for (int i = 0; i < blocks; ++i) {
        const PackageBlock& block = reader.ReadNextBlock();
        bool selected = false;
        for (int attempt = 0; attempt < kSelectAttempts && !selected; ++attempt) {
            Write(link, BlockSelectFrame(block.id));
            selected = WaitAck(link);
            if (!selected) {
                link.PurgeLink();
            }
        }
        if (!selected) {
            RaiseBootLoaderError(path, kLocBlockSelect);
        }
        bool confirmed = false;
        const std::vector<std::uint8_t> frame = DataFrame(block.data);
        for (int attempt = 0; attempt < kDataAttempts && !confirmed; ++attempt) {
            Write(link, frame);
            confirmed = WaitSum(link, block.sum);
            if (!confirmed) {
                link.PurgeLink();
            }
        }
        if (!confirmed) {
            RaiseBootLoaderError(path, kLocBlockData);
        }
        progress += step;
        task.SetStatus(ProgressText(progress));
    }
}

void FirmwareUpdate::VerifyPackage(Transport& link, std::uint32_t packageSum,
                                   const std::string& path) {
    Write(link, VerifyFrame());
    if (!WaitSum(link, packageSum)) {
        RaiseBootLoaderError(path, kLocFinalSum);
    }
}

// The poller that follows the pulse is started by the clean-up, which comes right after.
void FirmwareUpdate::Restart(Transport& link) {
    Write(link, RestartFrame(description_.link));
    link.PulseDtr();
}

void FirmwareUpdate::RaiseBootLoaderError(const std::string& path, int location) {
    RaisePackageError(true, kPackageConsistencyError, path, location,
                      description_.update.messagesWithLocation);
}

void FirmwareUpdate::DisableActions() {
    MainActions& actions = form_.Actions();
    actions.actLoadUpdate->setEnabled(false);
    actions.actClose->setEnabled(false);
    actions.actExit->setEnabled(false);
    actions.actKeypad->setEnabled(false);
    if (!description_.update.keepsBasicKeypad) {
        actions.actJKeypad->setEnabled(false);
    }
    form_.DisableKeyActions();
}

void FirmwareUpdate::CleanUp() {
    connection_.ReturnLinkFromUpdate();
    MainActions& actions = form_.Actions();
    actions.actExit->setEnabled(true);
    actions.actKeypad->setEnabled(true);
    actions.actJKeypad->setEnabled(true);
    // Only a link that is still online gets its actions and a poller back.
    if (connection_.Online()) {
        actions.actLoadUpdate->setEnabled(true);
        actions.actClose->setEnabled(true);
        form_.EnableKeyActions();
        connection_.StartPoller();
    }
}

}  // namespace rcterm
