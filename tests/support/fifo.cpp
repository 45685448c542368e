/*
 * Makes a named pipe and starts a helper thread that waits for releaseAfter, then opens and closes
 * the pipe for writing every 50 milliseconds until the destructor sets done_ and wakes it. The
 * destructor joins the thread before unlinking the path.
 */
#include "support/fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace rcterm::test {

Fifo::Fifo(std::string path, std::chrono::milliseconds releaseAfter) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) {
        throw std::runtime_error("cannot make the named pipe " + path_);
    }
    // Started only after mkfifo has succeeded, so a throw leaves no thread behind to join.
    releaser_ = std::thread([this, releaseAfter] { ReleaseBlockedReaders(releaseAfter); });
}

Fifo::~Fifo() {
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    cv_.notify_all();
    releaser_.join();
    ::unlink(path_.c_str());
}

void Fifo::ReleaseBlockedReaders(std::chrono::milliseconds after) {
    std::unique_lock lock(mutex_);
    if (cv_.wait_for(lock, after, [this] { return done_; })) {
        return;
    }
    // Opening for writing without blocking succeeds only while a reader waits in its open.
    do {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
    } while (!cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; }));
}

}  // namespace rcterm::test
