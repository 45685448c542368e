#include "support/full_pty.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace rcterm::test {

void FillUntilFull(const std::string& slavePath) {
    const int filler = ::open(slavePath.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(filler, 0);
    // The kernel moves written bytes on behind the writer's back: fill until a pass after a
    // pause finds no room at all.
    const std::vector<std::uint8_t> block(4096, 0);
    for (bool tookSome = true; tookSome;) {
        tookSome = false;
        for (std::size_t size = block.size(); size > 0; size /= 2) {
            while (::write(filler, block.data(), size) > 0) {
                tookSome = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::close(filler);
}

}  // namespace rcterm::test
