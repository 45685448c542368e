/*
 * Keeps every received frame in memory under one mutex. When a file is open, it also appends a
 * timestamped hex line for each frame, so the simulator thread can add frames while other threads
 * read copies or wait for a count. Write failures are reported through return values, and the
 * stream's error state is then cleared so that later lines are still attempted.
 */
#include "sim/frame_log.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace rcterm::sim {

void FrameLog::openFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Assigning a fresh stream closes any earlier file first, so an empty path turns file logging
    // off.
    file_ = std::ofstream();
    if (path.empty()) {
        return;
    }
    file_.open(path, std::ios::out | std::ios::app);
    if (!file_) {
        throw std::runtime_error("cannot open the frame log " + path + " for appending");
    }
}

void FrameLog::closeFile() {
    std::lock_guard lock(mutex_);
    file_.close();
}

bool FrameLog::add(ReceivedFrame frame) {
    bool written = true;
    {
        std::lock_guard lock(mutex_);
        if (file_.is_open()) {
            file_ << formatLine(std::chrono::system_clock::now(), frame.bytes) << '\n';
            // The flush comes before the test so that errors in buffered output are caught for
            // this line.
            file_.flush();
            written = static_cast<bool>(file_);
            file_.clear();
        }
        // The frame is kept in memory even when no file is open or the write failed.
        frames_.push_back(std::move(frame));
    }
    // The notify comes after the lock is released, so woken waiters do not block on it at once.
    added_.notify_all();
    return written;
}

bool FrameLog::addNote(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!file_.is_open()) {
        return true;
    }
    file_ << formatTime(std::chrono::system_clock::now()) << ' ' << text << '\n';
    file_.flush();
    const bool written = static_cast<bool>(file_);
    file_.clear();
    return written;
}

std::vector<ReceivedFrame> FrameLog::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

bool FrameLog::waitFor(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wakeups. The result is false when the timeout passes
    // with fewer than count frames. After clear(), the count starts again from zero.
    return added_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

void FrameLog::clear() {
    std::lock_guard lock(mutex_);
    frames_.clear();
}

std::string FrameLog::formatLine(std::chrono::system_clock::time_point when,
                                 const std::vector<std::uint8_t>& bytes) {
    std::string line = formatTime(when);
    // Each byte adds three characters: a space and two hex digits. Example: bytes 55 0A append "
    // 55 0A".
    line.reserve(line.size() + bytes.size() * 3);
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const std::uint8_t b : bytes) {
        line += ' ';
        line += kHex[b >> 4];
        line += kHex[b & 0x0F];
    }
    return line;
}

std::string FrameLog::formatTime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor to days gives midnight of the day. system_clock counts UTC, so the time left over is
    // the UTC time of day, cut to milliseconds.
    const auto day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss time{floor<milliseconds>(when - day)};
    char stamp[40] = {};
    // The result has the form YYYY-MM-DDTHH:MM:SS.mmmZ.
    std::snprintf(
        stamp, sizeof stamp, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return stamp;
}

}  // namespace rcterm::sim
