#include "eventlog/log_writer.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace rcterm {

// Shared with the thread, which may outlive the writer when the disk hangs at the end.
struct LogWriter::State {
    std::unique_ptr<LogFiles> files;
    LogRotation rotation;
    std::size_t capacity = 0;

    std::mutex mutex;
    std::condition_variable wake;  // lines queued, or stop
    std::condition_variable idle;  // a batch written, or the thread ended
    std::deque<std::string> queue;
    std::size_t dropped = 0;  // lines that found the queue full
    bool writing = false;
    bool stop = false;
    bool finished = false;

    // Held while onFailure runs, so that the writer can take it away safely.
    std::mutex reportMutex;
    std::function<void(const std::string&)> onFailure;

    // The thread's own.
    std::optional<std::uint64_t> size;  // of the current file, once known
    std::size_t missed = 0;             // lines not in the files since the last write
    std::string lastFailure;

    void Run();
    void WriteBatch(std::deque<std::string>& batch);
    // Tells in the file how many lines are missing before the next one; false on failure.
    bool WriteMissedNote();
    // Appends one line, moving the files aside first when it would not fit; false on failure.
    bool WriteLine(const std::string& line);
    void Report(const std::string& failure);
};

void LogWriter::State::Run() {
    for (;;) {
        std::deque<std::string> batch;
        std::size_t droppedNow = 0;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stop || !queue.empty() || dropped > 0; });
            if (queue.empty() && dropped == 0) {
                break;  // stopped with nothing left to write
            }
            batch.swap(queue);
            droppedNow = dropped;
            dropped = 0;
            writing = true;
        }
        WriteBatch(batch);
        // The dropped lines came after the queued ones: the note goes before the next line.
        missed += droppedNow;
        {
            const std::lock_guard lock(mutex);
            writing = false;
        }
        idle.notify_all();
    }
    WriteMissedNote();
    {
        const std::lock_guard lock(mutex);
        finished = true;
    }
    idle.notify_all();
}

void LogWriter::State::WriteBatch(std::deque<std::string>& batch) {
    for (const std::string& line : batch) {
        if (!WriteMissedNote() || !WriteLine(line)) {
            ++missed;
        }
    }
}

bool LogWriter::State::WriteMissedNote() {
    if (missed == 0) {
        return true;
    }
    const std::size_t count = missed;
    if (!WriteLine("(" + std::to_string(count) + (count == 1 ? " entry is" : " entries are") +
                   " missing here: the log could not be written)")) {
        return false;
    }
    missed -= count;
    return true;
}

bool LogWriter::State::WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    try {
        if (!size) {
            size = files->Size();
        }
        if (*size > 0 && *size + text.size() > rotation.maxBytes) {
            for (int copy = rotation.keptCopies - 1; copy >= 1; --copy) {
                files->Move(copy, copy + 1);
            }
            files->Move(0, 1);
            size = 0;
        }
        files->Append(text);
        *size += text.size();
        lastFailure.clear();
        return true;
    } catch (const std::exception& error) {
        size.reset();  // the file may have changed in any way: ask again next time
        Report(error.what());
        return false;
    }
}

void LogWriter::State::Report(const std::string& failure) {
    if (failure == lastFailure) {
        return;  // the same reason for every line says nothing new
    }
    lastFailure = failure;
    const std::lock_guard lock(reportMutex);
    if (onFailure) {
        onFailure(failure);
    }
}

LogWriter::LogWriter(std::unique_ptr<LogFiles> files, LogRotation rotation, std::size_t capacity,
                     std::function<void(const std::string&)> onFailure)
    : state_(std::make_shared<State>()) {
    state_->files = std::move(files);
    state_->rotation = rotation;
    state_->capacity = capacity;
    state_->onFailure = std::move(onFailure);
    thread_ = std::thread([state = state_] { state->Run(); });
}

LogWriter::~LogWriter() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    state_->wake.notify_all();
    bool finished = false;
    {
        std::unique_lock lock(state_->mutex);
        finished = state_->idle.wait_for(lock, kDrainTimeout, [this] { return state_->finished; });
    }
    if (finished) {
        thread_.join();
        return;
    }
    // Whoever receives the failures may be gone after this; the thread still writing keeps its
    // state alive by itself.
    {
        const std::lock_guard lock(state_->reportMutex);
        state_->onFailure = nullptr;
    }
    thread_.detach();
}

void LogWriter::Queue(std::string line) {
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->queue.size() >= state_->capacity) {
            ++state_->dropped;
            return;
        }
        state_->queue.push_back(std::move(line));
    }
    state_->wake.notify_one();
}

bool LogWriter::WaitUntilWritten(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    return state_->idle.wait_for(lock, timeout, [this] {
        return state_->finished ||
               (state_->queue.empty() && state_->dropped == 0 && !state_->writing);
    });
}

}  // namespace rcterm
