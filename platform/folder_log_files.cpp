/*
 * Keeps the event log's current file and its numbered copies in one folder. Size stats the current
 * file, Append makes the folders on the way and appends to a regular file only, and Move renames
 * one copy to another. Failures throw std::runtime_error carrying the system's reason.
 */
#include "platform/folder_log_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace rcterm {

namespace {

[[noreturn]] void Fail(const std::string& what, int error) {
    throw std::runtime_error(what + ": " + std::strerror(error));
}

// Makes the folder and the missing ones above it.
void MakeFolders(const std::string& folder) {
    struct stat info {};
    if (folder.empty() || ::stat(folder.c_str(), &info) == 0) {
        return;
    }
    const std::string::size_type slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        MakeFolders(folder.substr(0, slash));
    }
    // EEXIST is tolerated, so a folder that appears between the stat and the mkdir is not a
    // failure.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Fail("cannot make the folder " + folder, errno);
    }
}

// A bare name such as "events.log" has no folder and gives an empty string, which MakeFolders
// skips.
std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// Copy 0 is the current file itself; copy 2 of "events.log" is "events.log.2".
std::string FolderLogFiles::CopyName(int copy) const {
    return copy == 0 ? path_ : path_ + "." + std::to_string(copy);
}

std::uint64_t FolderLogFiles::Size() {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return 0;  // no file yet, or not even its folder
        }
        Fail("cannot read " + path_, errno);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

void FolderLogFiles::Append(std::string_view text) {
    MakeFolders(FolderOf(path_));
    // Look before opening, so that a FIFO or a device is never opened at all ...
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        throw std::runtime_error("cannot write " + path_ + ": not a regular file");
    }
    // O_NONBLOCK keeps the open from blocking if a FIFO appears at the path after the stat.
    const int fd = ::open(path_.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail("cannot write " + path_, errno);
    }
    // ... and look again at what was opened: the path may have been swapped meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw std::runtime_error("cannot write " + path_ + ": not a regular file");
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write that moves nothing is reported as ENOSPC, so the loop cannot spin on it.
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            ::close(fd);
            Fail("cannot write " + path_, error);
        }
        done += static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0 && errno != EINTR) {
        Fail("cannot write " + path_, errno);
    }
}

void FolderLogFiles::Move(int from, int to) {
    const std::string source = CopyName(from);
    const std::string target = CopyName(to);
    // A missing source is not an error, so moving a copy that was never made does nothing.
    if (::rename(source.c_str(), target.c_str()) != 0 && errno != ENOENT) {
        Fail("cannot rename " + source + " to " + target, errno);
    }
}

}  // namespace rcterm
