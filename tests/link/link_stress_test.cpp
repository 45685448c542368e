#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "link/command_frame.h"
#include "link/display_poll.h"
#include "support/sim_link.h"

// Key frames written from one thread while another polls at full speed: each frame must reach
// the amplifier whole and in order, and no poll reply may be misjudged.
namespace rcterm {
namespace {

using namespace std::chrono_literals;

TEST(LinkStress, KeyFramesSurviveConcurrentPolling) {
    test::SimLink link;
    constexpr int kFrames = 1000;
    std::vector<std::uint8_t> sent;
    for (int i = 0; i < kFrames; ++i) {
        const int code = 1 + i % 17;
        sent.push_back(static_cast<std::uint8_t>(code == 10 ? 12 : code));  // not OFF
    }

    std::atomic<bool> keysDone{false};
    int polls = 0;
    int goodPolls = 0;
    std::thread poller([&] {
        std::array<std::uint8_t, kReplyBufferSize> replyBuffer{};
        std::uint8_t status = 0;
        while (!keysDone.load() || polls < 20) {
            ++polls;
            goodPolls += ExchangeDisplayPoll(*link.port, LinkKind::Serial, replyBuffer, status) ==
                         PollOutcome::ScreenReady;
        }
    });
    for (std::uint8_t code : sent) {
        SendKey(*link.port, LinkKind::Serial, code);
    }
    keysDone = true;
    poller.join();

    ASSERT_TRUE(link.sim.waitForFrames(static_cast<std::size_t>(kFrames + polls), 10s));
    std::vector<std::uint8_t> received;
    for (const sim::ReceivedFrame& frame : link.sim.frames()) {
        ASSERT_TRUE(frame.checkOk);
        ASSERT_EQ(frame.payload.size(), 1u);
        ASSERT_EQ(frame.syncCount, 3);
        if (frame.payload[0] != kCodeDisplayPoll) {
            received.push_back(frame.payload[0]);
        }
    }
    EXPECT_EQ(received, sent);
    EXPECT_EQ(goodPolls, polls);
}

}  // namespace
}  // namespace rcterm
