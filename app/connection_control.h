#pragma once

#include <QObject>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "link/display_poll.h"
#include "link/transport.h"
#include "threads/one_shot_thread.h"
#include "threads/poller_thread.h"

namespace rcterm {

class D2xx;
class EventLog;
class LinkProcedure;
struct LinkTarget;
class PortOpener;
class Prompts;
class ConnectionWindow;
class LinkWatch;
class TWaitForm;
struct ProgramDescription;

// The life of a connection as the main window runs it: connecting with retries behind the wait
// window, going online, one display poll per cycle handed to the display, a silent amplifier,
// a failed link, and disconnecting.
class ConnectionControl final : public QObject {
    Q_OBJECT

  public:
    // usbDevices opens rcterm-usb's FTDI devices (null for rcterm-serial); it must outlive this.
    // The connects, disconnects and link failures go to log.
    ConnectionControl(ConnectionWindow& window, const ProgramDescription& description,
                      Prompts& prompts, WindowThreadDispatcher& dispatcher, TWaitForm& waitForm,
                      EventLog& log, QObject* parent, D2xx* usbDevices = nullptr);
    ~ConnectionControl() override;

    void actOpenExecute();
    // Disconnect by the user.
    void actCloseExecute();
    // Disconnect for a reason of the program's (why completes "Disconnected ..." in the log);
    // no reconnect follows.
    void Disconnect(const std::string& why);

    // ON: stops the poller, pulses the power-on line on a task of its own and starts the poller
    // again. A press during a pulse queues one more pulse behind it (a press while one is
    // queued is dropped), so exactly one poller results.
    // While the firmware update owns the link it does nothing.
    void PowerOn();
    // Waits for a running ON pulse to end (its queued presses are dropped); its poller follows.
    void WaitForPowerOn();

    // The firmware update takes the link for itself: a running pulse ends first, the poller
    // stops, and neither ON nor the end of a pulse starts one until the update gives it back.
    void TakeLinkForUpdate();
    void ReturnLinkFromUpdate() { updateOwnsLink_ = false; }

    // Before the main window goes away: ends a running connect task without a word, stops the
    // poller and closes the link, so no worker outlives the window.
    void Shutdown();
    // The window is about to close: a running connect task is broken off silently, and no
    // link error box or COM port dialog follows any more. Returns at once.
    void BeginShutdown();

    // "Abort process" or the wait window's close box: the attempts stop after the current one.
    // The abort is this request only; hiding the wait window (a minimised main window) is none.
    void AbortConnect();

    bool Online() const { return online_; }
    // Also true while the connect task goes online, after the window already shows ON-LINE.
    bool Connecting() const { return !connectTask_.Done(); }

    // Freeze: the poller pauses between two polls, never inside an exchange.
    void SetPollerPaused(bool paused);
    bool PollerRunning() const { return static_cast<bool>(poller_); }
    void StartPoller();
    // Never waits on the line: the poll under way is cut short and leaves the picture alone.
    void StopPoller();

    // From a task's thread: the link error box, then (with a COM port) the COM port dialog.
    void ShowLinkError(TFW_UpdateThread& task, const std::string& message);

    // The open link, for key frames from the window thread; null while offline.
    Transport* Link() const { return link_.get(); }
    // The link steps of this program; null for a program whose link is not built yet.
    LinkProcedure* Procedure() const { return procedure_.get(); }
    // The link's health and the automatic reconnect.
    LinkWatch& Watch() const { return *watch_; }

    // Wraps each newly opened link, e.g. to watch its control lines, which a pseudo-terminal
    // does not have. Runs on the connect task's thread.
    using LinkDecorator = std::function<std::unique_ptr<Transport>(std::unique_ptr<Transport>)>;
    void SetLinkDecorator(LinkDecorator decorator) { decorator_ = std::move(decorator); }

    // How the polls of this program run ended, for a look at the link's health.
    struct PollCounts {
        std::size_t good;
        std::size_t lost;
        std::size_t discarded;
    };
    PollCounts Counts() const {
        return {goodPolls_.load(), lostPolls_.load(), discardedPolls_.load()};
    }

    // The last display reply and the poll outcome flags: written by the poller's work, read and
    // cleared by its callbacks on the window thread while the poller waits.
    std::array<std::uint8_t, kReplyBufferSize> ReplyBuffer{};
    std::uint8_t StatusByte = 0;
    bool ScreenReady = false;
    bool ReplyLost = false;
    bool LinkFailed = false;

  private:
    void ConnectTask(TFW_UpdateThread& task, const LinkTarget& target, int baudRate);
    void ConnectNotify(WorkerThread& sender);
    // On the connect task, once the window shows ON-LINE: the going-online code (with
    // rcterm-usb's waits around it), then the poller.
    void GoOnline(TFW_UpdateThread& task);
    // Ends a connect task still under way, going online included, without waiting on the line.
    void EndConnectTask();
    void tmrQueryTimer(WorkerThread& sender);
    void UpdateDisplay(WorkerThread& sender);
    void CheckLink(WorkerThread& sender);
    bool PictureHeld() const;
    void PowerOnTask(TFW_UpdateThread& task);
    void StopWorkersAndCloseLink();
    // How the log names where target leads; on the connect task, as it may look at the disk.
    std::string WhereTo(const LinkTarget& target) const;
    // Disconnect without ending a reconnect: the link lost is given to the watch afterwards.
    void GoOffline(const std::string& why);
    // From the poller's own callback: the poller ends without waiting here, and the connection
    // goes offline.
    void EndPollingFromCallback(TExecThread& poller, bool linkFailed);
    // The pause between two attempts; false when an abort came meanwhile.
    bool PauseUnlessAborted(std::chrono::milliseconds pause);
    bool ShuttingDown() const { return shuttingDown_.load(); }

    ConnectionWindow& window_;
    const ProgramDescription& description_;
    Prompts& prompts_;
    WindowThreadDispatcher& dispatcher_;
    TWaitForm& waitForm_;
    EventLog& log_;
    const std::unique_ptr<PortOpener> ports_;
    const std::unique_ptr<LinkProcedure> procedure_;
    LinkWatch* watch_;

    std::unique_ptr<Transport> link_;
    // Written by the connect task before it reports "DONE", read by the window thread after.
    std::string connectedEntry_;
    PollerHandle poller_;
    WorkerHandle connectTask_;
    WorkerHandle powerOnTask_;
    LinkDecorator decorator_;
    // How the poll of this cycle ended; written by the work, read by its callback.
    std::optional<PollOutcome> pollOutcome_;
    bool online_ = false;
    // Window thread only: the connect task is sending the going-online code.
    bool goingOnline_ = false;
    // Window thread only: StopPoller waits for the poller's last cycle.
    bool stoppingPoller_ = false;
    // Window thread only: a pulse is under way, and whether a press waits behind it (0 or 1).
    bool pollerPaused_ = false;  // Freeze is checked
    bool powerOnRunning_ = false;
    int pulsesPending_ = 0;
    bool updateOwnsLink_ = false;
    // Set on the window thread, read by the connect task.
    std::atomic<bool> abortConnect_{false};
    std::atomic<bool> shuttingDown_{false};
    std::mutex abortMutex_;
    std::condition_variable abortChanged_;
    std::atomic<std::size_t> goodPolls_{0};
    std::atomic<std::size_t> lostPolls_{0};
    std::atomic<std::size_t> discardedPolls_{0};
};

}  // namespace rcterm
