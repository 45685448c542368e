/*
 * Stands in for the D2xx interface with a device list that the test fills. Both open calls fail
 * with a null handle, and every handle call reports an invalid handle, with any byte count zeroed,
 * so only enumeration works. FT_CreateDeviceInfoList reports how many devices there are and
 * FT_GetDeviceInfoDetail copies one out; both count their calls so the test can check them.
 */
#include "support/device_list_d2xx.h"

namespace rcterm::test {

// Both open calls clear the handle before failing, so a caller sees null rather than an unset
// handle.
FT_STATUS DeviceListD2xx::FT_Open(int, FT_HANDLE* handle) {
    *handle = nullptr;
    return FT_DEVICE_NOT_OPENED;
}

FT_STATUS DeviceListD2xx::FT_OpenEx(const std::string&, std::uint32_t, FT_HANDLE* handle) {
    *handle = nullptr;
    return FT_DEVICE_NOT_OPENED;
}

FT_STATUS DeviceListD2xx::FT_Close(FT_HANDLE) {
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_Read(FT_HANDLE, void*, std::uint32_t, std::uint32_t* bytesRead) {
    *bytesRead = 0;
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_Write(FT_HANDLE, const void*, std::uint32_t,
                                   std::uint32_t* bytesWritten) {
    *bytesWritten = 0;
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_Purge(FT_HANDLE, std::uint32_t) {
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_ResetDevice(FT_HANDLE) {
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_SetBaudRate(FT_HANDLE, std::uint32_t) {
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_SetDataCharacteristics(FT_HANDLE, std::uint8_t, std::uint8_t,
                                                    std::uint8_t) {
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_SetFlowControl(FT_HANDLE, std::uint16_t, std::uint8_t, std::uint8_t) {
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_SetTimeouts(FT_HANDLE, std::uint32_t, std::uint32_t) {
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_SetDtr(FT_HANDLE) {
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_ClrDtr(FT_HANDLE) {
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_SetRts(FT_HANDLE) {
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_ClrRts(FT_HANDLE) {
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_SetResetPipeRetryCount(FT_HANDLE, std::uint32_t) {
    return FT_INVALID_HANDLE;
}

FT_STATUS DeviceListD2xx::FT_CyclePort(FT_HANDLE) {
    return FT_INVALID_HANDLE;
}

// The count is read from devices at call time, so a test can change the list between calls.
FT_STATUS DeviceListD2xx::FT_CreateDeviceInfoList(std::uint32_t* deviceCount) {
    ++listCalls;
    *deviceCount = static_cast<std::uint32_t>(devices.size());
    return FT_OK;
}

FT_STATUS DeviceListD2xx::FT_GetDeviceInfoDetail(std::uint32_t index, FtDeviceInfo* info) {
    ++detailCalls;
    // An index past the end is reported as not found before detailStatus is consulted, so an
    // injected error applies only to listed indexes. With two devices, index 2 gives
    // FT_DEVICE_NOT_FOUND whatever detailStatus holds, and detailCalls still grows.
    if (index >= devices.size()) {
        return FT_DEVICE_NOT_FOUND;
    }
    if (detailStatus != FT_OK) {
        return detailStatus;
    }
    *info = devices[index];
    return FT_OK;
}

// Only the serial number, flags and a fixed description are set; the other fields keep
// FtDeviceInfo's defaults.
FtDeviceInfo Device(const std::string& serialNumber, std::uint32_t flags) {
    FtDeviceInfo info;
    info.serialNumber = serialNumber;
    info.flags = flags;
    info.description = "FT232R USB UART";
    return info;
}

}  // namespace rcterm::test
