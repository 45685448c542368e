#include "app/firmware_update.h"

#include <QString>
#include <chrono>

#include "app/connection_control.h"
#include "app/connection_window.h"
#include "dialogs/prompts.h"
#include "eventlog/event_entries.h"
#include "eventlog/event_log.h"
#include "firmware/file_name.h"
#include "firmware/firmware_flasher.h"
#include "link/baud_rates.h"
#include "link/command_frame.h"
#include "link/ft_exception.h"
#include "link/transport.h"
#include "platform/regular_file.h"
#include "program/link_procedure.h"
#include "program/program_description.h"

namespace rcterm {

namespace {

// Names the one rate at which an update is allowed.
QString WrongBaudText(int requiredBaudIndex) {
    return QStringLiteral("Firmware update is allowed \rat %1 Baud only.")
        .arg(BaudRateOfIndex(requiredBaudIndex));
}

}  // namespace

FirmwareUpdate::FirmwareUpdate(ConnectionWindow& window, ConnectionControl& connection,
                               const ProgramDescription& description, Prompts& prompts,
                               WindowThreadDispatcher& dispatcher, EventLog& log)
    : window_(window),
      connection_(connection),
      description_(description),
      prompts_(prompts),
      dispatcher_(dispatcher),
      log_(log) {}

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
    if (requiredBaud >= 0 && window_.BaudIndex() != requiredBaud) {
        connection_.Disconnect(kDisconnectedWrongBaud);
        prompts_.ShowError(caption, WrongBaudText(requiredBaud));
        window_.ConfigureConnection();
        return;
    }
    // A pulse of ON still under way ends first: no key code goes out in the middle of it.
    connection_.WaitForPowerOn();
    if (Transport* link = connection_.Link()) {
        connection_.Procedure()->PrepareUpdate(*link);
    }
    const std::optional<QString> path =
        prompts_.ChooseOpenFile("Open Package file", "Package file (.pk4)|*.pk4");
    // The dialog runs the event loop: look at the link again, it may have gone meanwhile.
    Transport* link = connection_.Link();
    if (link == nullptr || !connection_.Online()) {
        return;
    }
    if (!path) {
        // Only the going-online code: the waits of a connect do not belong here.
        SendKey(*link, description_.link, kCodeGoOnline);
        return;
    }
    // UTF-8 on every system, as the messages show it; the file is opened from it by
    // PathFromUtf8.
    packagePath_ = path->toStdString();
    // From here until the clean-up the link is the update's alone. The poller's last callbacks
    // run while it is stopped and may enable Firmware update again, so the actions that could
    // send a key, pulse the line or end the connection go off after that, before the task
    // starts.
    connection_.TakeLinkForUpdate();
    if (connection_.Link() != link) {
        connection_.ReturnLinkFromUpdate();  // a link failure ended the connection meanwhile
        return;
    }
    // rcterm-usb's longer time-outs for the update. A device that refuses them is in no state
    // to be polled either: the connection ends with the message, and the user may connect again.
    try {
        connection_.Procedure()->BeginUpdate(*link);
    } catch (const FT_Exception& error) {
        connection_.ReturnLinkFromUpdate();
        log_.Add(LinkFailureEntry(error.what()));
        connection_.Disconnect(kDisconnectedLinkFailure);
        prompts_.ShowError(QString::fromStdString(description_.messageCaption),
                           QString::fromStdString(error.what()));
        return;
    }
    DisableActions();
    WaitForEnd();
    log_.Add(UpdateStartedEntry(packagePath_));
    task_ = TFW_UpdateThread::Start([this](WorkerThread& sender) { UpdateNotify(sender); },
                                    [this, link, packagePath = packagePath_](WorkerThread& sender) {
                                        UpdateTask(static_cast<TFW_UpdateThread&>(sender), *link,
                                                   packagePath);
                                    },
                                    dispatcher_);
}

void FirmwareUpdate::ShowStillRunning() {
    if (stillRunningShown_) {
        return;
    }
    stillRunningShown_ = true;
    prompts_.ShowInformation(QString::fromStdString(description_.messageCaption),
                             "A firmware update is still running. Breaking it off could leave "
                             "the amplifier without firmware: close the window once the update "
                             "has ended.");
    stillRunningShown_ = false;
}

void FirmwareUpdate::DismissStillRunning() {
    if (stillRunningShown_) {
        prompts_.DismissInformation();
    }
}

void FirmwareUpdate::UpdateNotify(WorkerThread& sender) {
    auto* task = dynamic_cast<TFW_UpdateThread*>(&sender);
    if (task == nullptr) {
        return;
    }
    window_.ShowProgressText(task->Status());
    if (statusObserver_) {
        statusObserver_(task->Status());
    }
}

namespace {

// The update's course on the mirrored display and in the main window's message boxes, and its
// outcome in the event log.
class WindowFlashReport final : public FlashReport {
  public:
    // ending runs on the window thread before a result box shows.
    WindowFlashReport(TFW_UpdateThread& task, ConnectionControl& connection, Prompts& prompts,
                      const std::string& caption, std::function<void()> ending, EventLog& log,
                      const std::string& package)
        : task_(task),
          connection_(connection),
          prompts_(prompts),
          caption_(caption),
          ending_(std::move(ending)),
          log_(log),
          start_(std::chrono::steady_clock::now()) {
        outcome_.package = package;
    }

    void Status(const std::string& text) override { task_.SetStatus(text); }

    void BlocksSent(int sent, int blocks) override {
        outcome_.blocksSent = sent;
        outcome_.blocks = blocks;
    }

    void PackageFailed(const std::string& message) override {
        Ended(false, message);
        task_.Synchronize([this, &message] {
            ending_();
            prompts_.ShowError(QString::fromStdString(caption_), QString::fromStdString(message));
        });
    }

    void LinkFailed(const std::string& message) override {
        Ended(false, message);
        task_.Synchronize(ending_);
        connection_.ShowLinkError(task_, message);
    }

    // Logs the outcome once; a failure before its message box, so that the time the box stays
    // open does not count.
    void Ended(bool succeeded, const std::string& failure) {
        if (logged_) {
            return;
        }
        logged_ = true;
        outcome_.succeeded = succeeded;
        outcome_.failure = failure;
        outcome_.duration = std::chrono::steady_clock::now() - start_;
        log_.Add(UpdateEndedEntry(outcome_));
    }

  private:
    TFW_UpdateThread& task_;
    ConnectionControl& connection_;
    Prompts& prompts_;
    const std::string& caption_;
    std::function<void()> ending_;
    EventLog& log_;
    const std::chrono::steady_clock::time_point start_;
    UpdateOutcome outcome_;
    bool logged_ = false;
};

}  // namespace

// Every path ends in the same clean-up: the link goes back to the poller and the window's
// actions return, whatever step failed.
void FirmwareUpdate::UpdateTask(TFW_UpdateThread& task, Transport& link, const std::string& path) {
    WindowFlashReport report(
        task, connection_, prompts_, description_.messageCaption, [this] { DismissStillRunning(); },
        log_, path);
    const bool succeeded =
        connection_.Procedure()->Flash(link,
                                       {description_.link, description_.update, path,
                                        [path] { return RegularFile::Open(PathFromUtf8(path)); }},
                                       report);
    report.Ended(succeeded, {});
    connection_.Procedure()->EndUpdate(link);
    task.Synchronize([this] { CleanUp(); });
}

void FirmwareUpdate::DisableActions() {
    window_.ShowUpdateRunning(description_.update.keepsBasicKeypad);
}

void FirmwareUpdate::CleanUp() {
    DismissStillRunning();
    connection_.ReturnLinkFromUpdate();
    // Only a link that is still online gets its actions and a poller back.
    window_.ShowUpdateEnded(connection_.Online());
    if (connection_.Online()) {
        connection_.StartPoller();
    }
}

}  // namespace rcterm
