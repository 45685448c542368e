#pragma once

namespace rcterm {

// Location numbers shown as "#[n]" in link error messages: each names the failing call.
inline constexpr int kLocSerialConnect = 1071;

inline constexpr int kLocPollPurge = 1264;
inline constexpr int kLocPollWrite = 1265;
inline constexpr int kLocPollSync = 1280;
inline constexpr int kLocPollLength = 1294;
inline constexpr int kLocPollLengthComplement = 1302;
inline constexpr int kLocPollType = 1316;
inline constexpr int kLocPollStatus = 1327;
inline constexpr int kLocPollSum = 1361;

inline constexpr int kLocWaitAck = 1758;
inline constexpr int kLocWaitSum = 1794;

}  // namespace rcterm
