#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "link/transport.h"
#include "platform/wake_pipe.h"

namespace rcterm {

// A COM port on a POSIX tty: raw 8N1, no flow control, DTR and RTS held low, and reads with
// the interval and total time-outs of the amplifier link.
class SerialPort final : public Transport {
  public:
    // One open attempt with exclusive use of the port. DTR and RTS, which the kernel raises on
    // every open, are cleared at once. Null when the port is missing, busy or not permitted;
    // then reason, when given, receives the system's reason ("Permission denied").
    static std::unique_ptr<SerialPort> OpenAttempt(const std::string& devicePath,
                                                   std::string* reason = nullptr);

    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Applies the line settings at baudRate. Like the original driver calls, nothing is
    // reported: a port that rejects a setting is used with what it took.
    void Configure(int baudRate);

    bool IsOpen() const override;
    Transfer LinkRead(std::uint8_t* buffer, std::size_t count, int location) override;
    Transfer LinkWrite(const std::uint8_t* buffer, std::size_t count, int location) override;
    void PurgeLink(int location) override;
    void PulseDtr() override;
    void CancelTransfers() override;
    void AllowTransfers() override;
    void Close() override;

  private:
    class Lease;

    explicit SerialPort(int fd);

    // One platform read: ends when count bytes arrived, after a gap longer than the link's read
    // interval between two bytes, when its total read time has passed, or when cancelled.
    Transfer ReadOnce(int fd, std::uint8_t* buffer, std::size_t count);

    // Waits until the written bytes have left the driver, the deadline passes or a cancel
    // comes; what is still queued then is dropped. Returns how many bytes were dropped.
    std::size_t DrainOutput(int fd, std::chrono::steady_clock::time_point deadline);

    bool CancelRequested() const;

    // The descriptor and how many calls use it: Close() waits until none does, so a call on
    // another thread never touches a descriptor number that the system has given out again.
    mutable std::mutex fdMutex_;
    std::condition_variable fdIdle_;
    int fd_;
    int users_ = 0;
    // Readable while transfers are cancelled; every wait of a call watches it with the line.
    WakePipe cancel_;
    // Held by a write until its bytes have left, and by a purge: so a purge never cuts a frame.
    std::mutex lineMutex_;
};

}  // namespace rcterm
