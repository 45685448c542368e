#include "platform/serial_custom_baud.h"

#if defined(__linux__)
// termios2 lives in the kernel headers, which clash with <termios.h>: hence a file of its own.
#include <asm/termbits.h>
#include <sys/ioctl.h>
#endif

namespace rcterm {

bool SetCustomBaudRate(int fd, int baudRate) {
#if defined(__linux__)
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0) {
        return false;
    }
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD);
    settings.c_cflag |= BOTHER;
    settings.c_ispeed = static_cast<speed_t>(baudRate);
    settings.c_ospeed = static_cast<speed_t>(baudRate);
    return ioctl(fd, TCSETS2, &settings) == 0;
#else
    (void)fd;
    (void)baudRate;
    return false;
#endif
}

}  // namespace rcterm
