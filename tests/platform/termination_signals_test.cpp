#include "platform/termination_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <atomic>

#include "platform/wake_pipe.h"

namespace rcterm {
namespace {

bool Readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 1000) == 1;
}

std::atomic<int> earlierHandlerRan{0};

extern "C" void EarlierHandler(int) {
    ++earlierHandlerRan;
}

// While the object lives, a termination signal only makes its descriptor readable; the
// process goes on. Afterwards the handlers from before are back.
TEST(TerminationSignals, ASignalWakesTheLoopAndTheOldHandlersComeBack) {
    struct sigaction earlier {};
    earlier.sa_handler = EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGTERM, &earlier, &saved), 0);
    {
        TerminationSignals termination;
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            ASSERT_EQ(raise(sig), 0);
            EXPECT_TRUE(Readable(termination.Wake().ReadFd())) << "signal " << sig;
            termination.Wake().Clear();
        }
        EXPECT_EQ(earlierHandlerRan.load(), 0);
    }
    ASSERT_EQ(raise(SIGTERM), 0);
    for (int i = 0; i < 100 && earlierHandlerRan.load() == 0; ++i) {
        poll(nullptr, 0, 10);  // a sanitizer may hand the signal over at its next call
    }
    EXPECT_EQ(earlierHandlerRan.load(), 1);
    sigaction(SIGTERM, &saved, nullptr);
}

// Started under nohup, a hang-up must not end the program.
TEST(TerminationSignals, AnIgnoredSignalStaysIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &saved), 0);
    {
        TerminationSignals termination;
        ASSERT_EQ(raise(SIGHUP), 0);
        pollfd entry{termination.Wake().ReadFd(), POLLIN, 0};
        EXPECT_EQ(::poll(&entry, 1, 100), 0);
    }
    struct sigaction now {};
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGHUP, &saved, nullptr);
}

}  // namespace
}  // namespace rcterm
