#pragma once

namespace rcterm {

// Number of entries of the baud index table; the firmware update needs the last one.
inline constexpr int kBaudIndexCount = 7;

// The baud rate of a baud index: 9600, 14400, 19200, 28800, 38400, 57600, 115200.
// An index outside 0 to 6 gives the rate of index 6.
int BaudRateOfIndex(int index);

}  // namespace rcterm
