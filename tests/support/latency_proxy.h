#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace rcterm::test {

// A TCP relay on 127.0.0.1 that delays each direction like a long network path: every piece
// arrives oneWay ± jitter after it was sent, and never before a piece sent earlier. One client
// at a time, relayed to the target port of 127.0.0.1.
class LatencyProxy {
  public:
    // Throws std::runtime_error when it cannot listen.
    LatencyProxy(int targetPort, std::chrono::milliseconds oneWay,
                 std::chrono::milliseconds jitter);
    ~LatencyProxy();  // stops at once
    LatencyProxy(const LatencyProxy&) = delete;
    LatencyProxy& operator=(const LatencyProxy&) = delete;

    int Port() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rcterm::test
