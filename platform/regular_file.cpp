#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rcterm {

namespace {

bool IsRegular(const struct stat& info) {
    return S_ISREG(info.st_mode);
}

}  // namespace

std::unique_ptr<RegularFile> RegularFile::Open(const std::filesystem::path& path) {
    // Look before opening, so that a device is never opened at all ...
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !IsRegular(info)) {
        return nullptr;
    }
    // ... and check again what was opened: the path may have been swapped meanwhile, and
    // O_NONBLOCK keeps even a FIFO put there from blocking the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    if (::fstat(fd, &info) != 0 || !IsRegular(info)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<RegularFile>(new RegularFile(fd));
}

RegularFile::~RegularFile() {
    ::close(fd_);
}

std::size_t RegularFile::Read(std::uint8_t* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd_, bytes + done, count - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace rcterm
