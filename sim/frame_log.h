#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "sim/received_frame.h"

namespace rcterm::sim {

// The record of received frames, shared between the simulator thread and its users, with an
// optional log file of one line per frame: a UTC timestamp, then the frame in hex.
class FrameLog {
  public:
    // Appends to path from now on; an empty path writes no file. Throws std::runtime_error.
    void openFile(const std::string& path);
    void closeFile();

    // Records the frame; returns false when the log file could not take its line.
    bool add(ReceivedFrame frame);
    // Writes a line of text (a timestamp, then text) to the log file only, e.g. a control line
    // a network client set; returns false when the file could not take it.
    bool addNote(const std::string& text);
    std::vector<ReceivedFrame> frames() const;
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout) const;
    void clear();

    // The log line of a frame received at the given wall-clock time.
    static std::string formatLine(std::chrono::system_clock::time_point when,
                                  const std::vector<std::uint8_t>& bytes);
    // The timestamp that starts every line.
    static std::string formatTime(std::chrono::system_clock::time_point when);

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable added_;
    std::vector<ReceivedFrame> frames_;
    std::ofstream file_;
};

}  // namespace rcterm::sim
