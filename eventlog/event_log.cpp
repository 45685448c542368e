/*
 * Keeps a bounded, numbered in-memory list of timestamped one-line entries and, when log files are
 * given, also queues each line to a LogWriter. Readers poll with LinesSince through a cursor of
 * their own, and an optional WakeSignal tells them that new lines exist. The mutex guards the
 * list, its numbering and the wake pointer.
 */
#include "eventlog/event_log.h"

#include <algorithm>
#include <utility>

#include "threads/wake_signal.h"

namespace rcterm {

namespace {

// One entry is one line of the file, whatever the message held.
std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    bool lineBreak = false;
    for (const char c : text) {
        // Example: "a \r\n b" becomes "a / b": trailing spaces go, each run of breaks becomes one
        // separator and one space after it is dropped; breaks at the very start or end leave no
        // separator.
        if (c == '\n' || c == '\r') {
            lineBreak = true;
            continue;
        }
        if (lineBreak) {
            while (!line.empty() && line.back() == ' ') {
                line.pop_back();
            }
            line += line.empty() ? "" : " / ";
            lineBreak = false;
            if (c == ' ') {
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(c);
        // Other control characters, DEL included, become spaces, so the file keeps one entry per
        // line.
        line += (byte < 0x20 || byte == 0x7F) ? ' ' : c;
    }
    return line;
}

}  // namespace

EventLog::EventLog(std::unique_ptr<LogFiles> files, std::function<std::string()> clock,
                   EventLogLimits limits)
    : clock_(std::move(clock)), limits_(limits), fileName_(files ? files->Name() : std::string()) {
    if (files) {
        writer_ =
            std::make_unique<LogWriter>(std::move(files), limits.rotation, limits.queuedLines,
                                        [this](const std::string& failure) {
                                            // Writer failures go only to the kept lines through
                                            // Remember, never back into the writer's own queue.
                                            Remember("The event log cannot be written: " + failure);
                                        });
    }
}

EventLog::~EventLog() = default;

void EventLog::Add(std::string_view what) {
    std::string line = Remember(what);
    if (writer_) {
        writer_->Queue(std::move(line));
    }
}

std::string EventLog::Remember(std::string_view what) {
    // The clock is read before the lock is taken.
    std::string line = clock_() + "  " + OneLine(what);
    const std::lock_guard lock(mutex_);
    lines_.push_back(line);
    while (lines_.size() > limits_.keptLines) {
        lines_.pop_front();
        // firstNumber_ counts the dropped lines, so each entry keeps its number while older ones
        // are discarded.
        ++firstNumber_;
    }
    if (wake_ != nullptr) {
        wake_->Signal();
    }
    return line;
}

std::vector<std::string> EventLog::LinesSince(std::uint64_t& next) const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    const std::uint64_t end = firstNumber_ + lines_.size();
    for (std::uint64_t n = std::max(next, firstNumber_); n < end; ++n) {
        lines.push_back(lines_[n - firstNumber_]);
    }
    next = end;
    return lines;
}

void EventLog::SetWake(WakeSignal* wake) {
    const std::lock_guard lock(mutex_);
    wake_ = wake;
}

bool EventLog::WaitUntilWritten(std::chrono::milliseconds timeout) {
    // Without a writer nothing is pending, so this reports success at once.
    return !writer_ || writer_->WaitUntilWritten(timeout);
}

}  // namespace rcterm
