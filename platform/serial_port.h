#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "link/transport.h"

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
    void Close() override;

  private:
    explicit SerialPort(int fd);

    // One platform read: ends when count bytes arrived, after a gap of more than 200 ms
    // between two bytes, or when 100 ms per byte plus 1000 ms have passed.
    Transfer ReadOnce(std::uint8_t* buffer, std::size_t count);

    std::atomic<int> fd_;
    // Held by a write until its bytes have left, and by a purge: so a purge never cuts a frame.
    std::mutex lineMutex_;
};

}  // namespace rcterm
