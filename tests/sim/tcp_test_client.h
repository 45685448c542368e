#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace rcterm::sim::test {

// A blocking TCP client on 127.0.0.1, as a terminal on the network would hold it.
class TcpTestClient {
  public:
    explicit TcpTestClient(std::uint16_t port);  // throws std::runtime_error
    ~TcpTestClient();
    TcpTestClient(const TcpTestClient&) = delete;
    TcpTestClient& operator=(const TcpTestClient&) = delete;

    void write(const std::vector<std::uint8_t>& bytes);
    // Reads until count bytes have arrived, the server closed or the timeout has passed.
    std::vector<std::uint8_t> read(std::size_t count, std::chrono::milliseconds timeout);
    // True when the server closes the connection within the timeout (bytes before are dropped).
    bool closedByServer(std::chrono::milliseconds timeout);
    void close();

  private:
    int fd_ = -1;
};

}  // namespace rcterm::sim::test
