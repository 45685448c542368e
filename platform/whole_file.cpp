#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "firmware/file_name.h"

namespace rcterm {

namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path,
                       const std::string& reason) {
    throw std::runtime_error(std::string(what) + " " + PathToUtf8(path) + ": " + reason);
}

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error) {
    Fail(what, path, std::string(std::strerror(error)));
}

// Closes the descriptor when the scope ends, however it ends.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    // Closes now, for a result that counts: a failed close can lose written bytes.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        Fail("cannot open", path, errno);
    }
    // Opening a FIFO would block and opening a serial port would raise its DTR line.
    if (!S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) {
            Fail("cannot read", path, EISDIR);
        }
        Fail("cannot read", path, std::string("not a regular file"));
    }
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0) {
        Fail("cannot open", path, errno);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Fail("cannot read", path, errno);
        }
        if (got == 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void ReplaceWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    Descriptor file(::mkstemp(temporary.data()));
    if (file.Get() < 0) {
        Fail("cannot create", path, errno);
    }
    const auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        Fail("cannot write", path, error);
    };
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(file.Get(), bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            fail(errno);
        }
        written += static_cast<std::size_t>(put);
    }
    // A new file gets the permissions a plain create would give it, not mkstemp's 0600 (the
    // command line is single-threaded, so reading the mask by setting it is safe here).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(file.Get(), 0666 & ~mask) != 0 || ::fsync(file.Get()) != 0) {
        fail(errno);
    }
    if (file.Close() != 0) {
        fail(errno);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        fail(errno);
    }
}

}  // namespace rcterm
