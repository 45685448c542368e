#include "link/link_health.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace rcterm {
namespace {

// Feeds a run of poll outcomes written as counted letters, e.g. "44G 6D 2L": G a good reply,
// D a reply that failed its checks, L a poll without any reply.
void Feed(LinkHealth& health, const std::string& runs) {
    std::istringstream words(runs);
    std::string word;
    while (words >> word) {
        const int count = word.size() > 1 ? std::stoi(word.substr(0, word.size() - 1)) : 1;
        PollOutcome outcome = PollOutcome::ScreenReady;
        switch (word.back()) {
            case 'D':
                outcome = PollOutcome::Discarded;
                break;
            case 'L':
                outcome = PollOutcome::ReplyLost;
                break;
            default:
                break;
        }
        for (int i = 0; i < count; ++i) {
            health.Record(outcome);
        }
    }
}

TEST(LinkHealth, StatesFollowThePolls) {
    struct Case {
        const char* runs;
        LinkHealthState state;
        int percent;
    };
    using enum LinkHealthState;
    const Case cases[] = {
        {"", Good, 0},
        {"L", Good, 0},
        {"G L", Good, 0},
        {"2L", NoReply, 0},
        {"10G 5L", NoReply, 0},
        {"3L G", Good, 0},
        // A damaged reply is an answer: it ends the silence, and the silent polls restart.
        {"3L D", Good, 0},
        {"L D L", Good, 0},
        {"D", Good, 0},
        {"5D", Good, 0},
        {"6D", Damaged, 100},
        {"44G 6D", Damaged, 12},
        {"45G 5D", Good, 0},
        {"2D 2L 4D", Damaged, 100},
        // Only the last 50 replies count: the six damaged ones move out of the window one by
        // one, and the figure stays until no more than one in twenty of them failed.
        {"6D 44G G", Damaged, 10},
        {"6D 44G 3G", Damaged, 6},
        {"6D 44G 4G", Good, 0},
        {"6D 94G", Good, 0},
        // Once cleared it needs more than a tenth again.
        {"6D 44G 4G 3D", Good, 0},
        {"6D 94G 5D", Good, 0},
        {"6D 94G 6D", Damaged, 12},
        // Silence outranks the damage of before; the figure is back with the next reply.
        {"6D 2L", NoReply, 0},
        {"6D 2L G", Damaged, 86},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runs);
        LinkHealth health;
        Feed(health, c.runs);
        EXPECT_EQ(health.State(), c.state);
        EXPECT_EQ(health.DamagedPercent(), c.percent);
    }
}

// Scattered single damaged replies, one in fifteen, never show; one in five always does once
// the window holds enough of them, and never blinks off meanwhile.
TEST(LinkHealth, ScatteredDamageNeverBlinks) {
    LinkHealth rare;
    for (int i = 0; i < 500; ++i) {
        rare.Record(i % 15 == 0 ? PollOutcome::Discarded : PollOutcome::ScreenReady);
        ASSERT_EQ(rare.State(), LinkHealthState::Good) << "poll " << i;
    }
    LinkHealth often;
    int changes = 0;
    for (int i = 0; i < 500; ++i) {
        const bool changed =
            often.Record(i % 5 == 0 ? PollOutcome::Discarded : PollOutcome::ScreenReady);
        if (changed && often.State() == LinkHealthState::Good) {
            ++changes;
        }
    }
    EXPECT_EQ(often.State(), LinkHealthState::Damaged);
    EXPECT_EQ(often.DamagedPercent(), 20);
    EXPECT_EQ(changes, 0);
}

TEST(LinkHealth, RecordTellsAChangeOfStateOrFigureOnly) {
    LinkHealth health;
    EXPECT_FALSE(health.Record(PollOutcome::ScreenReady));
    EXPECT_FALSE(health.Record(PollOutcome::ReplyLost));
    EXPECT_TRUE(health.Record(PollOutcome::ReplyLost));
    EXPECT_FALSE(health.Record(PollOutcome::ReplyLost));
    EXPECT_TRUE(health.Record(PollOutcome::ScreenReady));
    Feed(health, "5D");
    EXPECT_TRUE(health.Record(PollOutcome::Discarded));    // 6 of 8
    EXPECT_TRUE(health.Record(PollOutcome::ScreenReady));  // 6 of 9: the figure changed

    health.Reset();
    EXPECT_EQ(health.State(), LinkHealthState::Good);
    Feed(health, "5D");
    EXPECT_EQ(health.State(), LinkHealthState::Good) << "the damage before the reset counted";
}

}  // namespace
}  // namespace rcterm
