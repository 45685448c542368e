#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "link/display_poll.h"
#include "link/execunit.h"
#include "link/fw_update.h"
#include "link/transport.h"

namespace rcterm {

class Prompts;
class TForm1;
class TWaitForm;
struct ProgramDescription;

// The life of a connection as the main window runs it: connecting with retries behind the wait
// window, going online, one display poll per cycle handed to the display, a silent amplifier,
// a failed link, and disconnecting.
class ConnectionControl final : public QObject {
    Q_OBJECT

  public:
    ConnectionControl(TForm1& form, const ProgramDescription& description, Prompts& prompts,
                      WindowThreadDispatcher& dispatcher, TWaitForm& waitForm);
    ~ConnectionControl() override;

    void actOpenExecute();
    void actCloseExecute();

    // Before the main window goes away: ends a running connect task (as "Abort process"
    // does), stops the poller and closes the link, so no worker outlives the window.
    void Shutdown();

    bool Online() const { return online_; }
    bool Connecting() const { return connectTask_ != nullptr && !connectTask_->Done(); }

    // Freeze: the poller pauses between two polls, never inside an exchange.
    void SetPollerPaused(bool paused);
    bool PollerRunning() const { return poller_ != nullptr; }
    void StartPoller();
    void StopPoller();

    // The open link, for key frames from the window thread; null while offline.
    Transport* Link() const { return link_.get(); }

    // The last display reply and the poll outcome flags: written by the poller's work, read and
    // cleared by its callbacks on the window thread while the poller waits.
    std::array<std::uint8_t, kReplyBufferSize> ReplyBuffer{};
    std::uint8_t StatusByte = 0;
    bool ScreenReady = false;
    bool ReplyLost = false;
    bool LinkFailed = false;

  private:
    void ConnectTask(TFW_UpdateThread& task, int comNumber, int baudRate);
    void ConnectNotify(WorkerThread& sender);
    void GoOnline();
    void tmrQueryTimer(WorkerThread& sender);
    void UpdateDisplay(WorkerThread& sender);
    void CheckLink(WorkerThread& sender);
    void ShowLinkError(TFW_UpdateThread& task, const std::string& message);

    TForm1& form_;
    const ProgramDescription& description_;
    Prompts& prompts_;
    WindowThreadDispatcher& dispatcher_;
    TWaitForm& waitForm_;

    std::unique_ptr<Transport> link_;
    TExecThread* poller_ = nullptr;
    std::shared_ptr<ThreadCompletion> connectTask_;
    bool online_ = false;
};

}  // namespace rcterm
