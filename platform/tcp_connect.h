#pragma once

#include <chrono>
#include <string>

namespace rcterm {

// Connects a TCP socket to host:port, trying each address the name resolves to in turn.
// Returns the connected, non-blocking descriptor with Nagle's delay off (a link's frames are
// small and wait for their answers), or -1; then reason receives the system's reason
// ("Connection refused", "Name or service not known", "Connection timed out").
int ConnectTcp(const std::string& host, const std::string& port, std::chrono::milliseconds timeout,
               std::string& reason);

}  // namespace rcterm
