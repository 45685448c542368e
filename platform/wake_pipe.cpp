/*
 * Wraps a non-blocking, close-on-exec pipe as a wake-up flag. Signal puts one byte in, Clear
 * drains all bytes out, and the read end stays readable in between. Non-blocking ends keep Signal
 * from stalling on a full pipe and let Clear stop on an empty one.
 */
#include "platform/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace rcterm {

WakePipe::WakePipe() {
    std::array<int, 2> fds{};
    if (pipe2(fds.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("cannot create a wake-up pipe: ") +
                                 std::strerror(errno));
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
}

WakePipe::~WakePipe() {
    ::close(readFd_);
    ::close(writeFd_);
}

void WakePipe::Signal() {
    const char byte = 1;
    // A full pipe already holds a pending wake-up: nothing is lost when this write fails.
    while (::write(writeFd_, &byte, 1) < 0 && errno == EINTR) {
    }
}

void WakePipe::Clear() {
    std::array<char, 64> bytes{};
    for (;;) {
        const ssize_t n = ::read(readFd_, bytes.data(), bytes.size());
        // The loop ends at end of file or at any other error, such as EAGAIN on an emptied pipe.
        if (n > 0 || (n < 0 && errno == EINTR)) {
            continue;
        }
        return;
    }
}

}  // namespace rcterm
