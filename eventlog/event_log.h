#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "eventlog/log_files.h"
#include "eventlog/log_writer.h"

namespace rcterm {

class WakeSignal;

// How much the event log holds back: lines waiting for the disk (more are missed in the file)
// and lines kept in memory for the window.
struct EventLogLimits {
    LogRotation rotation;
    std::size_t queuedLines = 1000;
    std::size_t keptLines = 5000;
};

// The program's event log: what happened, one line per entry, each after its local time. The
// lines go to the log's files through a writer thread and stay in memory for the event log
// window; a file that cannot be written costs only the file's lines.
class EventLog {
  public:
    // files null: the entries stay in memory only. clock gives the local time of now as the
    // entries show it.
    EventLog(std::unique_ptr<LogFiles> files, std::function<std::string()> clock,
             EventLogLimits limits = {});
    ~EventLog();

    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Any thread; never waits on the disk. Line breaks in what (a message box's two lines)
    // become " / ", other control characters a blank.
    void Add(std::string_view what);

    // The lines from number next on, as far as memory still holds them; next moves past them.
    std::vector<std::string> LinesSince(std::uint64_t& next) const;

    // Signalled after each new line (null: none). Unset it before the signal goes away.
    void SetWake(WakeSignal* wake);

    // The current file of the log; empty when it is kept in memory only.
    const std::string& FileName() const { return fileName_; }

    // Waits until the lines added so far are in the files (or missed); false on timeout.
    bool WaitUntilWritten(std::chrono::milliseconds timeout);

  private:
    // Keeps a stamped line for the window; returns it.
    std::string Remember(std::string_view what);

    const std::function<std::string()> clock_;
    const EventLogLimits limits_;
    const std::string fileName_;

    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
    std::uint64_t firstNumber_ = 0;  // of lines_.front()
    WakeSignal* wake_ = nullptr;

    // Last: it ends first, while what its failure reports reach is still there.
    std::unique_ptr<LogWriter> writer_;
};

}  // namespace rcterm
