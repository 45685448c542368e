#pragma once

namespace rcterm {

// Location numbers shown as "#[n]" in link error messages: each names the failing call.
inline constexpr int kLocSerialConnect = 1071;

// rcterm-usb's connect: the open attempts, then each configuration call.
inline constexpr int kLocUsbOpen = 1027;
inline constexpr int kLocUsbResetPipeRetryCount = 1029;
inline constexpr int kLocUsbResetDevice = 1030;
inline constexpr int kLocUsbBaudRate = 1031;
inline constexpr int kLocUsbDataCharacteristics = 1032;
inline constexpr int kLocUsbFlowControl = 1033;
inline constexpr int kLocUsbTimeouts = 1034;
inline constexpr int kLocUsbSetDtr = 1035;
inline constexpr int kLocUsbClearRts = 1036;

inline constexpr int kLocPollPurge = 1264;
inline constexpr int kLocPollWrite = 1265;
inline constexpr int kLocPollSync = 1280;
inline constexpr int kLocPollLength = 1294;
inline constexpr int kLocPollLengthComplement = 1302;
inline constexpr int kLocPollType = 1316;
inline constexpr int kLocPollStatus = 1327;
inline constexpr int kLocPollSum = 1361;

// rcterm-usb's update: its time-outs, and each piece of the frames it writes.
inline constexpr int kLocUpdateTimeouts = 1414;
inline constexpr int kLocBlockSelectHead = 1592;
inline constexpr int kLocBlockSelectId = 1593;
inline constexpr int kLocBlockSelectCheck = 1594;
inline constexpr int kLocDataHead = 1620;
inline constexpr int kLocDataBlock = 1621;
inline constexpr int kLocDataCheck = 1622;
inline constexpr int kLocVerifyWrite = 1659;
inline constexpr int kLocRestartWrite = 1682;

inline constexpr int kLocWaitAck = 1758;
inline constexpr int kLocWaitSum = 1794;
inline constexpr int kLocDrain = 1822;

}  // namespace rcterm
