#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "usb/d2xx.h"

namespace rcterm {

// One FTDI device served over a tty (the kernel's driver, or the simulator's pseudo-terminal),
// with the meaning of the D2XX calls: a read returns when its count has arrived or the read
// time-out has passed, a write gives up after the write time-out, and Close() ends the calls
// under way on other threads at once. A read or write cut short by Close() or CancelTransfers()
// reports FT_OK with the bytes it moved, like one that ran into its time-out.
class D2xxTtyDevice {
  public:
    // The line states last asked for: a pseudo-terminal has no modem lines to read back.
    struct Lines {
        bool dtr = false;
        bool rts = false;
    };

    // Opens the tty for exclusive use, raw at 115200 8N1 without flow control, DTR and RTS low,
    // no time-outs (as the library starts). Null when it cannot; then reason, when given,
    // receives the system's reason.
    static std::unique_ptr<D2xxTtyDevice> Open(const std::string& devicePath,
                                               std::string* reason = nullptr);

    ~D2xxTtyDevice();
    D2xxTtyDevice(const D2xxTtyDevice&) = delete;
    D2xxTtyDevice& operator=(const D2xxTtyDevice&) = delete;

    FT_STATUS Read(void* buffer, std::uint32_t count, std::uint32_t* bytesRead);
    FT_STATUS Write(const void* buffer, std::uint32_t count, std::uint32_t* bytesWritten);
    FT_STATUS Purge(std::uint32_t mask);
    // Empties both queues; the line settings and the control lines stay.
    FT_STATUS ResetDevice();
    FT_STATUS SetBaudRate(std::uint32_t baudRate);
    FT_STATUS SetDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits,
                                     std::uint8_t parity);
    FT_STATUS SetFlowControl(std::uint16_t flowControl, std::uint8_t xon, std::uint8_t xoff);
    // Milliseconds; 0 waits without limit, as the library does before any time-out is set.
    FT_STATUS SetTimeouts(std::uint32_t readTimeoutMs, std::uint32_t writeTimeoutMs);
    FT_STATUS SetDtr(bool high);
    FT_STATUS SetRts(bool high);
    // USB pipes have no counterpart on a tty: the count is accepted and has no effect.
    FT_STATUS SetResetPipeRetryCount(std::uint32_t count);
    // A tty cannot be re-enumerated and reopened behind its owner's back. The nearest: both
    // queues emptied, DTR and RTS lowered and the tty released, as when the device goes away
    // for a moment; every later call but Close() gives FT_IO_ERROR, the device must be opened
    // again (the library's handle is dead after a cycle as well).
    FT_STATUS CyclePort();
    // Ends the reads and writes under way at once, and makes every later one return at once,
    // FT_OK with the bytes moved so far, until AllowTransfers. The device stays open.
    void CancelTransfers();
    void AllowTransfers();
    // Ends the calls under way at once and releases the tty; later calls give FT_INVALID_HANDLE.
    FT_STATUS Close();

    Lines LineState() const;

  private:
    struct Line;

    explicit D2xxTtyDevice(std::unique_ptr<Line> line);

    std::unique_ptr<Line> line_;
};

}  // namespace rcterm
