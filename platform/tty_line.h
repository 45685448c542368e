#pragma once

#include <cstdint>
#include <optional>

namespace rcterm {

// The character framing and speed of a tty line.
struct TtyLine {
    enum class Parity { None, Odd, Even, Mark, Space };

    std::uint32_t baudRate = 0;  // 0 when the system reports a speed without a number
    int dataBits = 8;            // 5 to 8
    Parity parity = Parity::None;
    int stopBits = 1;  // 1 or 2
};

// The line's current settings, or nothing when fd is not a tty.
std::optional<TtyLine> ReadTtyLine(int fd);
// Applies the settings; false when the system refuses them (nothing is changed then, except
// for a rate without a Bnnn constant, which is tried after the rest).
bool WriteTtyLine(int fd, const TtyLine& line);
// Discards the bytes received and not yet read, the bytes written and not yet sent, or both.
void FlushTty(int fd, bool received, bool sent);
// Lets others open the tty again after an exclusive open (the flag outlives the descriptor
// while anyone else still holds the tty open).
void ShareTty(int fd);

}  // namespace rcterm
