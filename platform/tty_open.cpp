#include "platform/tty_open.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace rcterm {

void LowerModemLines(int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
}

int OpenTtyExclusive(const std::string& devicePath, std::string* reason) {
    const auto fail = [reason](int error, const char* text = nullptr) {
        if (reason != nullptr) {
            *reason = text != nullptr ? text : std::generic_category().message(error);
        }
        return -1;
    };
    if (devicePath.empty()) {
        return fail(ENOENT);
    }
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fail(errno);
    }
    // Lower the lines before anything else, even on a port that turns out to be busy (its owner
    // keeps the lines low as well).
    LowerModemLines(fd);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return fail(EBUSY);  // another program holds the port
    }
    if (!isatty(fd)) {
        ::close(fd);
        return fail(0, "not a serial device");
    }
    ioctl(fd, TIOCEXCL);
    return fd;
}

}  // namespace rcterm
