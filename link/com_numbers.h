#pragma once

namespace rcterm {

// COM port numbers as the user chooses them: 0 for none, else 1 to kHighestComNumber.
inline constexpr int kNoComPort = 0;
inline constexpr int kHighestComNumber = 256;

}  // namespace rcterm
