#pragma once

namespace rcterm {

// Sets a baud rate that has no Bnnn constant (14400, 28800) on an open tty.
// False where the platform cannot do it.
bool SetCustomBaudRate(int fd, int baudRate);

}  // namespace rcterm
