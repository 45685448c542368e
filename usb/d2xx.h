#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace rcterm {

// Status values of the FTDI D2XX calls, in their published order: they index the link error
// table, so the numbers must not change.
enum FT_STATUS : int {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
    FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
    FT_FAILED_TO_WRITE_DEVICE = 10,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_ERASE_FAILED = 13,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_EEPROM_NOT_PROGRAMMED = 15,
    FT_INVALID_ARGS = 16,
    FT_NOT_SUPPORTED = 17,
    FT_OTHER_ERROR = 18,
    FT_DEVICE_LIST_NOT_READY = 19,
};

// Arguments of the calls as the D2XX library names them.
inline constexpr std::uint32_t FT_OPEN_BY_SERIAL_NUMBER = 1;
inline constexpr std::uint32_t FT_PURGE_RX = 1;
inline constexpr std::uint32_t FT_PURGE_TX = 2;
inline constexpr std::uint8_t FT_BITS_8 = 8;
inline constexpr std::uint8_t FT_STOP_BITS_1 = 0;
inline constexpr std::uint8_t FT_PARITY_NONE = 0;
inline constexpr std::uint16_t FT_FLOW_NONE = 0;

// One open device of a D2xx backend; null stands for no device.
struct FtDevice;
using FT_HANDLE = FtDevice*;

// What FT_GetDeviceInfoDetail tells of one attached device.
struct FtDeviceInfo {
    std::uint32_t flags = 0;
    std::uint32_t type = 0;
    std::uint32_t id = 0;
    std::uint32_t location = 0;
    std::string serialNumber;
    std::string description;
    FT_HANDLE handle = nullptr;
};

// The D2XX calls the USB program makes, with the library's arguments and status values. A
// backend drives real FTDI devices (libftdi1, or the kernel's tty where libusb may not), or the
// simulator's pseudo-terminals in tests and the demo.
//
// FT_Read returns when count bytes have arrived or the read time-out has passed, whichever comes
// first; bytesRead tells how many arrived. FT_Write sends count bytes within the write time-out.
// Every call may come from any thread; one handle is used by one thread at a time, except that
// FT_Close and CancelTransfers may end a read or write in progress on another thread.
class D2xx {
  public:
    virtual ~D2xx();

    virtual FT_STATUS FT_Open(int deviceNumber, FT_HANDLE* handle) = 0;
    virtual FT_STATUS FT_OpenEx(const std::string& serialNumber, std::uint32_t flags,
                                FT_HANDLE* handle) = 0;
    virtual FT_STATUS FT_Close(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, std::uint32_t count,
                              std::uint32_t* bytesRead) = 0;
    virtual FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, std::uint32_t count,
                               std::uint32_t* bytesWritten) = 0;
    virtual FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask) = 0;
    virtual FT_STATUS FT_ResetDevice(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate) = 0;
    virtual FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength,
                                                std::uint8_t stopBits, std::uint8_t parity) = 0;
    virtual FT_STATUS FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl,
                                        std::uint8_t xon, std::uint8_t xoff) = 0;
    virtual FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs,
                                     std::uint32_t writeTimeoutMs) = 0;
    virtual FT_STATUS FT_SetDtr(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_ClrDtr(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_SetRts(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_ClrRts(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_SetResetPipeRetryCount(FT_HANDLE handle, std::uint32_t count) = 0;
    virtual FT_STATUS FT_CyclePort(FT_HANDLE handle) = 0;
    virtual FT_STATUS FT_CreateDeviceInfoList(std::uint32_t* deviceCount) = 0;
    // The details of device index of the list the last FT_CreateDeviceInfoList made.
    virtual FT_STATUS FT_GetDeviceInfoDetail(std::uint32_t index, FtDeviceInfo* info) = 0;

    // Not D2XX calls: the library has no way to end an FT_Read waiting on another thread short
    // of FT_Close, but stopping the poller must not wait out a read time-out. After
    // CancelTransfers a read or write in progress on handle, and every later one until
    // AllowTransfers, returns at once with FT_OK and the bytes moved so far, as a time-out
    // would. The defaults do nothing: a backend without them ends its calls by their time-outs.
    virtual void CancelTransfers(FT_HANDLE handle);
    virtual void AllowTransfers(FT_HANDLE handle);
};

}  // namespace rcterm
