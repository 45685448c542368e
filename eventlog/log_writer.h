#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "eventlog/log_files.h"

namespace rcterm {

// How the event log's files grow: a line that would take the current file past maxBytes goes
// into a fresh one; the old file becomes copy 1, copy 1 becomes copy 2 and so on, and the copy
// past keptCopies is dropped.
struct LogRotation {
    std::uint64_t maxBytes = 1024 * 1024;
    int keptCopies = 3;
};

// Writes the event log's lines to its files on a thread of its own, so that no caller ever
// waits on the disk. The queue holds at most `capacity` lines; a line that finds it full, like
// one the files refuse, is missed, and the file gets a note of how many were missed once a
// write succeeds again.
class LogWriter {
  public:
    // onFailure runs on the writer's thread, once for each new reason the files give.
    LogWriter(std::unique_ptr<LogFiles> files, LogRotation rotation, std::size_t capacity,
              std::function<void(const std::string&)> onFailure);
    // Writes what is queued, waiting for that at most kDrainTimeout: a disk that hangs keeps
    // the program from ending no longer. The lines left then are lost.
    ~LogWriter();

    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    static constexpr std::chrono::milliseconds kDrainTimeout{2000};

    // Any thread; never waits on the disk. line is one line without its line break.
    void Queue(std::string line);

    // Waits until every line queued so far has been written (or missed); false on timeout.
    bool WaitUntilWritten(std::chrono::milliseconds timeout);

  private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace rcterm
