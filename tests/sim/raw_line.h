#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace rcterm::sim::test {

// A raw, non-blocking descriptor on the simulator's slave, as a terminal would hold it.
class RawLine {
  public:
    explicit RawLine(const std::string& path);
    ~RawLine();
    RawLine(const RawLine&) = delete;
    RawLine& operator=(const RawLine&) = delete;

    void write(const std::vector<std::uint8_t>& bytes);
    // Reads until count bytes have arrived or the timeout has passed.
    std::vector<std::uint8_t> read(std::size_t count, std::chrono::milliseconds timeout);
    // Reads until nothing has arrived for quiet, or limit has passed.
    std::vector<std::uint8_t> readUntilQuiet(std::chrono::milliseconds quiet,
                                             std::chrono::milliseconds limit);

  private:
    int fd_ = -1;
};

// A command frame: syncCount times 0x55, LEN (0 for 4096 bytes), the payload, its check byte.
std::vector<std::uint8_t> commandFrame(const std::vector<std::uint8_t>& payload, int syncCount = 3);
std::vector<std::uint8_t> keyFrame(std::uint8_t code, int syncCount = 3);

// A display reply taken apart; readDisplayReply checks every field and fails the test if one
// is wrong.
struct DisplayReply {
    std::uint8_t status = 0;
    std::vector<std::uint8_t> screen;
};
bool isGoodDisplayReply(const std::vector<std::uint8_t>& bytes);
DisplayReply readDisplayReply(const std::vector<std::uint8_t>& bytes);

// Text of one screen row, with graphic codes shown as '#'.
std::string rowText(const std::vector<std::uint8_t>& screen, int row);
std::string screenText(const std::vector<std::uint8_t>& screen);

}  // namespace rcterm::sim::test
