#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "threads/one_shot_thread.h"

namespace rcterm {

class ConnectionControl;
class EventLog;
class Prompts;
class ConnectionWindow;
class Transport;
struct ProgramDescription;

// The firmware update of the main window: the package is chosen on the window thread, then a
// one-shot task has the link to itself and sends the package to the amplifier's boot loader.
class FirmwareUpdate {
  public:
    // Each update's start and outcome go to log.
    FirmwareUpdate(ConnectionWindow& window, ConnectionControl& connection,
                   const ProgramDescription& description, Prompts& prompts,
                   WindowThreadDispatcher& dispatcher, EventLog& log);
    ~FirmwareUpdate();

    FirmwareUpdate(const FirmwareUpdate&) = delete;
    FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;

    void actLoadUpdateExecute();

    // Window thread: an update task is under way.
    bool Running() const;
    // Window thread: waits for a running update task to end; its synchronised calls run meanwhile.
    void WaitForEnd();

    // Window thread, while an update runs: tells the user that the window closes only once the
    // update has ended. The box closes itself when the update ends, before its result shows.
    void ShowStillRunning();

    // The package of the last update; it stays set after the update has ended.
    const std::string& PackagePath() const { return packagePath_; }

    // Called on the window thread with every status text the update shows.
    void SetStatusObserver(std::function<void(const std::string&)> observer) {
        statusObserver_ = std::move(observer);
    }

  private:
    void UpdateTask(TFW_UpdateThread& task, Transport& link, const std::string& path);
    void UpdateNotify(WorkerThread& sender);

    // Window thread: the actions taken away while the update owns the link, and their return.
    void DisableActions();
    void CleanUp();
    // Window thread: the update is ending; the still-running box is no longer true.
    void DismissStillRunning();

    ConnectionWindow& window_;
    ConnectionControl& connection_;
    const ProgramDescription& description_;
    Prompts& prompts_;
    WindowThreadDispatcher& dispatcher_;
    EventLog& log_;

    std::string packagePath_;
    WorkerHandle task_;
    std::function<void(const std::string&)> statusObserver_;
    bool stillRunningShown_ = false;
};

}  // namespace rcterm
