#include "app/connection_control.h"

#include <QMetaObject>
#include <QProgressBar>
#include <chrono>
#include <utility>

#include "app/connection_window.h"
#include "app/link_watch.h"
#include "app/link_watch_log.h"
#include "dialogs/prompts.h"
#include "dialogs/wait_form.h"
#include "eventlog/event_entries.h"
#include "eventlog/event_log.h"
#include "link/baud_rates.h"
#include "link/ft_exception.h"
#include "link/link_errors.h"
#include "platform/com_port_path.h"
#include "platform/serial_port_opener.h"
#include "program/link_procedure.h"
#include "program/program_description.h"
#include "threads/stop_poller.h"

namespace rcterm {

namespace {

constexpr std::chrono::milliseconds kPollInterval{80};
constexpr int kProgressPerAttempt = 3;
// Why the reconnect gave a silent link up.
constexpr const char* kNoReplyTooLong = "NO REPLY for 10 s";

}  // namespace

ConnectionControl::ConnectionControl(ConnectionWindow& window,
                                     const ProgramDescription& description, Prompts& prompts,
                                     WindowThreadDispatcher& dispatcher, TWaitForm& waitForm,
                                     EventLog& log, QObject* parent, D2xx* usbDevices)
    : QObject(parent),
      window_(window),
      description_(description),
      prompts_(prompts),
      dispatcher_(dispatcher),
      waitForm_(waitForm),
      log_(log),
      ports_(std::make_unique<SerialPortOpener>()),
      procedure_(MakeLinkProcedure(description, *ports_, usbDevices)),
      watch_(new LinkWatch([this] { actOpenExecute(); }, this)) {
    connect(&waitForm, &TWaitForm::abortRequested, this, &ConnectionControl::AbortConnect);
    connect(watch_, &LinkWatch::healthChanged, this,
            [this, before = watch_->Report()](const LinkHealthReport& after) mutable {
                LogLinkWatchChange(log_, before, after);
                before = after;
            });
}

ConnectionControl::~ConnectionControl() {
    // The window's parts that listen may be gone already.
    watch_->blockSignals(true);
    Shutdown();
}

void ConnectionControl::actOpenExecute() {
    // The connect-now request may come from outside at any time; only an idle window connects,
    // and none that is closing.
    if (online_ || Connecting() || ShuttingDown() || !procedure_) {
        return;
    }
    {
        const std::lock_guard lock(abortMutex_);
        abortConnect_ = false;
    }
    watch_->ConnectStarted();
    waitForm_.move(window_.Origin() + QPoint(8, 50));
    waitForm_.show();
    window_.ShowLinkState(LinkState::Connecting);
    const LinkTarget target = window_.Target();
    const int baudRate = BaudRateOfIndex(window_.BaudIndex());
    connectTask_ = TFW_UpdateThread::Start([this](WorkerThread& sender) { ConnectNotify(sender); },
                                           [this, target, baudRate](WorkerThread& sender) {
                                               ConnectTask(static_cast<TFW_UpdateThread&>(sender),
                                                           target, baudRate);
                                           },
                                           dispatcher_);
}

void ConnectionControl::ConnectTask(TFW_UpdateThread& task, const LinkTarget& target,
                                    int baudRate) {
    // The wait window counts the attempts; its abort ends the pause between two of them.
    class TaskObserver final : public ConnectObserver {
      public:
        TaskObserver(ConnectionControl& control, TFW_UpdateThread& task)
            : control_(control), task_(task) {}
        void AttemptMade() override { task_.SetStatus("RUN"); }
        bool PauseUnlessAborted(std::chrono::milliseconds pause) override {
            return control_.PauseUnlessAborted(pause);
        }

      private:
        ConnectionControl& control_;
        TFW_UpdateThread& task_;
    };
    TaskObserver observer(*this, task);
    // The second line of a failure message: what the last attempt met, so that an unplugged
    // adapter and a missing permission read differently.
    std::string lastFailure;
    const std::string where = WhereTo(target);
    try {
        ConnectResult result = procedure_->Connect(target, baudRate, observer);
        lastFailure = std::move(result.lastFailure);
        if (result.link) {
            link_ = decorator_ ? decorator_(std::move(result.link)) : std::move(result.link);
        }
        task.SetStatus("HALT");
        if (result.status != kStatusOk && ShuttingDown()) {
            return;  // the window is closing: nobody is there to read a message
        }
        procedure_->RaiseConnectFailure(result.status);
        // Logged by the window thread once it goes online; the status call hands it over.
        connectedEntry_ = ConnectedEntry(where, baudRate);
        if (const std::string note = link_ ? link_->PowerLineUnavailable() : ""; !note.empty()) {
            connectedEntry_ += ". " + note;  // a server that passes raw bytes only
        }
        task.SetStatus("DONE");
        GoOnline(task);
    } catch (const FT_Exception& error) {
        task.SetStatus("EXCEPT");
        const std::string message =
            lastFailure.empty() ? error.what() : std::string(error.what()) + "\n" + lastFailure;
        log_.Add(ConnectFailedEntry(where, message));
        // With the reconnect on, the next connect follows instead of a box that nobody at an
        // unattended station would close; trying again mends neither an abort nor a missing port.
        const bool noPortChosen =
            description_.hasComPort && target.comNumber == 0 && target.devicePath.empty();
        bool retrying = false;
        task.Synchronize([&] {
            retrying = !ShuttingDown() &&
                       watch_->ConnectFailed(message, !abortConnect_.load() && !noPortChosen);
        });
        if (!retrying) {
            ShowLinkError(task, message);
        }
    }
}

std::string ConnectionControl::WhereTo(const LinkTarget& target) const {
    const bool comPort =
        description_.link == LinkKind::Serial && target.devicePath.empty() && target.comNumber > 0;
    return LinkTargetText(description_.link, target,
                          comPort ? DeviceBehind(ports_->DevicePath(target.comNumber)) : "");
}

bool ConnectionControl::PauseUnlessAborted(std::chrono::milliseconds pause) {
    std::unique_lock lock(abortMutex_);
    return !abortChanged_.wait_for(lock, pause, [this] { return abortConnect_.load(); });
}

void ConnectionControl::AbortConnect() {
    {
        const std::lock_guard lock(abortMutex_);
        abortConnect_ = true;
    }
    abortChanged_.notify_all();
}

void ConnectionControl::ShowLinkError(TFW_UpdateThread& task, const std::string& message) {
    task.Synchronize([this, message] {
        if (ShuttingDown()) {
            return;
        }
        prompts_.ShowError(QString::fromStdString(description_.messageCaption),
                           QString::fromStdString(message));
        // The open-settings request: the COM port dialog follows once the box is closed, unless
        // the window has begun to close meanwhile.
        if (!description_.openSettingsMessage.empty() && !ShuttingDown()) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!ShuttingDown()) {
                        window_.ConfigureConnection();
                    }
                },
                Qt::QueuedConnection);
        }
    });
}

void ConnectionControl::ConnectNotify(WorkerThread& sender) {
    auto* task = dynamic_cast<TFW_UpdateThread*>(&sender);
    if (task == nullptr) {
        return;
    }
    const std::string& status = task->Status();
    if (status == "RUN") {
        waitForm_.pbWait->setValue(waitForm_.pbWait->value() + kProgressPerAttempt);
    } else if (status == "HALT") {
        waitForm_.pbWait->setValue(0);
        waitForm_.hide();
    } else if (status == "DONE") {
        // A port that opened while the window closes is closed again by the shutdown.
        if (!ShuttingDown()) {
            window_.ShowLinkState(LinkState::Online);
            watch_->WentOnline();
            log_.Add(connectedEntry_);
            pollerPaused_ = false;
            online_ = true;
            goingOnline_ = true;
        }
    } else if (status == "EXCEPT") {
        online_ = false;
        goingOnline_ = false;
        window_.ShowLinkState(LinkState::Offline);
    }
}

void ConnectionControl::GoOnline(TFW_UpdateThread& task) {
    bool online = false;
    task.Synchronize([this, &online] { online = goingOnline_; });
    if (!online) {
        return;  // the window is closing
    }
    // Disconnect or closing cuts the waits short; the link is closed only after this task.
    procedure_->GoOnline(*link_);
    task.Synchronize([this] {
        goingOnline_ = false;
        if (online_ && !ShuttingDown()) {
            StartPoller();
        }
    });
}

void ConnectionControl::StartPoller() {
    if (poller_) {
        return;
    }
    // A poller started again behind ON or an update keeps a frozen picture frozen: it begins
    // suspended, so not even one cycle runs before the user unfreezes.
    poller_ = TExecThread::Start(
        {.poll = [this](WorkerThread& sender) { tmrQueryTimer(sender); },
         .updateDisplay = [this](WorkerThread& sender) { UpdateDisplay(sender); },
         .checkLink = [this](WorkerThread& sender) { CheckLink(sender); }},
        kPollInterval, dispatcher_, pollerPaused_ ? StartMode::Suspended : StartMode::Running);
    watch_->PollingResumed();
}

void ConnectionControl::StopPoller() {
    if (!poller_) {
        return;
    }
    // The poll under way must not keep the window waiting on the line: its transfers are cut
    // short, and what it brings is not shown. The link is handed on usable again.
    stoppingPoller_ = true;
    if (link_) {
        link_->CancelTransfers();
    }
    rcterm::StopPoller(poller_, dispatcher_);
    if (link_) {
        link_->AllowTransfers();
    }
    stoppingPoller_ = false;
}

void ConnectionControl::SetPollerPaused(bool paused) {
    pollerPaused_ = paused;
    if (paused) {
        poller_.Suspend();
    } else {
        poller_.Resume();
        watch_->PollingResumed();
    }
}

void ConnectionControl::tmrQueryTimer(WorkerThread& sender) {
    try {
        const PollOutcome outcome = procedure_->Poll(*link_, ReplyBuffer, StatusByte);
        pollOutcome_ = outcome;
        switch (outcome) {
            case PollOutcome::ScreenReady:
                ScreenReady = true;
                ++goodPolls_;
                break;
            case PollOutcome::ReplyLost:
                ReplyLost = true;
                ++lostPolls_;
                break;
            case PollOutcome::Discarded:
                ++discardedPolls_;
                break;
        }
    } catch (const FT_Exception& error) {
        static_cast<TExecThread&>(sender).SetErrorText(error.what());
        LinkFailed = true;
    }
}

void ConnectionControl::UpdateDisplay(WorkerThread&) {
    if (!ScreenReady) {
        return;
    }
    ScreenReady = false;
    if (PictureHeld()) {
        return;
    }
    window_.ShowReply(ReplyBuffer, StatusByte);
}

bool ConnectionControl::PictureHeld() const {
    // The last poll of a poller that is being stopped, or one that was under way when Freeze
    // was chosen: the user sees the picture that was there.
    return pollerPaused_ || stoppingPoller_;
}

void ConnectionControl::CheckLink(WorkerThread& sender) {
    const std::optional<PollOutcome> outcome = std::exchange(pollOutcome_, std::nullopt);
    if (ReplyLost) {
        ReplyLost = false;
        if (!PictureHeld()) {
            window_.ClearReply();
        }
    }
    auto& poller = static_cast<TExecThread&>(sender);
    if (LinkFailed) {
        LinkFailed = false;
        if (poller_) {
            EndPollingFromCallback(poller, true);
        }
        return;
    }
    // A poll cut short by StopPoller says nothing about the amplifier.
    if (outcome && !stoppingPoller_ && watch_->PollEnded(*outcome) && poller_) {
        EndPollingFromCallback(poller, false);
    }
}

void ConnectionControl::EndPollingFromCallback(TExecThread& poller, bool linkFailed) {
    const std::string message = linkFailed ? poller.ErrorText() : kNoReplyTooLong;
    log_.Add(LinkFailureEntry(message));
    // We run inside the poller's own synchronised call: ask it to end, never wait here.
    poller.Terminate();
    poller_.Reset();
    // rcterm-usb cycles the device's port first: it may come back usable.
    if (linkFailed && link_) {
        procedure_->LinkLost(*link_);
    }
    GoOffline(linkFailed ? kDisconnectedLinkFailure : kDisconnectedNoReply);
    if (!watch_->LinkLost(message) && linkFailed) {
        prompts_.ShowError(QString::fromStdString(description_.messageCaption),
                           QString::fromStdString(message));
    }
}

void ConnectionControl::PowerOn() {
    if (!link_ || updateOwnsLink_) {
        return;  // no line to pulse while offline, and no pulse in the middle of an update
    }
    if (const std::string why = link_->PowerLineUnavailable(); !why.empty()) {
        prompts_.ShowError(QString::fromStdString(description_.messageCaption),
                           QString::fromStdString(why));
        return;
    }
    StopPoller();
    if (powerOnRunning_) {
        // One more pulse after this one at most: further presses meanwhile change nothing and
        // would only keep the poller away for a second each.
        pulsesPending_ = 1;
        return;
    }
    powerOnRunning_ = true;
    powerOnTask_ = TFW_UpdateThread::Start(
        nullptr,
        [this](WorkerThread& sender) { PowerOnTask(static_cast<TFW_UpdateThread&>(sender)); },
        dispatcher_);
}

void ConnectionControl::PowerOnTask(TFW_UpdateThread& task) {
    for (bool again = true; again;) {
        link_->PulseDtr();
        again = false;
        // The poller is created on the window thread, where all poller bookkeeping lives.
        task.Synchronize([this, &again] {
            if (pulsesPending_ > 0) {
                --pulsesPending_;
                again = true;
                return;
            }
            powerOnRunning_ = false;
            if (online_ && !updateOwnsLink_) {
                StartPoller();
            }
        });
    }
}

void ConnectionControl::WaitForPowerOn() {
    if (powerOnTask_) {
        pulsesPending_ = 0;
        powerOnTask_.Wait(dispatcher_);
        powerOnTask_.Reset();
    }
}

void ConnectionControl::TakeLinkForUpdate() {
    updateOwnsLink_ = true;
    WaitForPowerOn();
    StopPoller();
}

void ConnectionControl::actCloseExecute() {
    Disconnect(kDisconnectedByUser);
}

void ConnectionControl::Disconnect(const std::string& why) {
    watch_->Stop();
    GoOffline(why);
}

void ConnectionControl::GoOffline(const std::string& why) {
    const bool connected = online_;
    StopWorkersAndCloseLink();
    window_.ShowLinkState(LinkState::Offline);
    if (connected) {
        log_.Add(DisconnectedEntry(why));
    }
}

void ConnectionControl::BeginShutdown() {
    shuttingDown_ = true;
    watch_->Stop();
    AbortConnect();
}

void ConnectionControl::Shutdown() {
    BeginShutdown();
    const bool connected = online_;
    StopWorkersAndCloseLink();
    if (connected) {
        log_.Add(DisconnectedEntry(kDisconnectedClosing));
    }
}

void ConnectionControl::EndConnectTask() {
    if (!connectTask_) {
        return;
    }
    AbortConnect();
    if (goingOnline_ && link_) {
        link_->CancelTransfers();
    }
    // The task's pending calls run while we wait.
    connectTask_.Wait(dispatcher_);
    connectTask_.Reset();
    goingOnline_ = false;
    waitForm_.hide();
    if (link_) {
        link_->AllowTransfers();
    }
}

void ConnectionControl::StopWorkersAndCloseLink() {
    // Offline first: a pulse still under way then starts no poller behind it, and the link
    // stays open until that pulse is over.
    online_ = false;
    EndConnectTask();
    WaitForPowerOn();
    StopPoller();
    if (link_) {
        link_->Close();
        link_.reset();
    }
}

}  // namespace rcterm
