#pragma once

#include <memory>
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
    void CancelTransfers() override;
    void AllowTransfers() override;
    void Close() override;

  private:
    struct Line;

    explicit SerialPort(std::unique_ptr<Line> line);

    std::unique_ptr<Line> line_;
};

}  // namespace rcterm
