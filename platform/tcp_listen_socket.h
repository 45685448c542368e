#pragma once

#include <cstdint>
#include <string>

namespace rcterm {

// A listening TCP socket, non-blocking, whose clients come out as plain descriptors.
class TcpListenSocket {
  public:
    TcpListenSocket() = default;
    ~TcpListenSocket();
    TcpListenSocket(const TcpListenSocket&) = delete;
    TcpListenSocket& operator=(const TcpListenSocket&) = delete;

    // Binds host (a name or a numeric address; IPv6 without brackets) and port (0: a free one)
    // and listens. Throws std::runtime_error naming the address and the system's reason.
    void Listen(const std::string& host, std::uint16_t port);
    void Close();

    int Fd() const { return fd_; }
    // The address bound, numeric; an IPv6 address in brackets, as it goes before ":PORT".
    const std::string& Host() const { return host_; }
    std::uint16_t Port() const { return port_; }

    // The descriptor of a waiting client, non-blocking and close-on-exec, or -1 when none
    // waits or it left before it was taken.
    int Accept();

  private:
    int fd_ = -1;
    std::string host_;
    std::uint16_t port_ = 0;
};

}  // namespace rcterm
