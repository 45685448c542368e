#pragma once

namespace rcterm {

// Number of entries of the baud index table.
inline constexpr int kBaudIndexCount = 7;

// The last index, 115200 baud: the only rate at which rcterm-serial updates the firmware.
inline constexpr int kUpdateBaudIndex = kBaudIndexCount - 1;

// The index that stands in for one out of range or one that could not be read.
inline constexpr int kFallbackBaudIndex = kUpdateBaudIndex;

// index itself when it is in the table, else kFallbackBaudIndex.
int ValidBaudIndex(int index);

// The baud rate of a baud index: 9600, 14400, 19200, 28800, 38400, 57600, 115200.
// An index out of range gives the rate of kFallbackBaudIndex.
int BaudRateOfIndex(int index);

}  // namespace rcterm
