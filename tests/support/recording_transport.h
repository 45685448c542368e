#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/transport.h"

namespace rcterm::test {

// Passes everything to the real link and notes the line pulses and the writes, with the thread
// that made them: a pseudo-terminal has no DTR line to watch from the far end.
class RecordingTransport final : public Transport {
  public:
    using Clock = std::chrono::steady_clock;
    struct Pulse {
        Clock::time_point start;
        Clock::time_point end;
    };
    struct Write {
        Clock::time_point time;
        std::thread::id thread;
        std::vector<std::uint8_t> bytes;
    };

    explicit RecordingTransport(std::unique_ptr<Transport> link);

    bool IsOpen() const override;
    Transfer LinkRead(std::uint8_t* buffer, std::size_t count, int location) override;
    Transfer LinkWrite(const std::uint8_t* buffer, std::size_t count, int location) override;
    void PurgeLink(int location) override;
    void PulseDtr() override;
    void CancelTransfers() override;
    void AllowTransfers() override;
    void Close() override;

    std::vector<Pulse> Pulses() const;
    std::vector<Write> Writes() const;

  private:
    std::unique_ptr<Transport> link_;
    mutable std::mutex mutex_;
    std::vector<Pulse> pulses_;
    std::vector<Write> writes_;
};

}  // namespace rcterm::test
