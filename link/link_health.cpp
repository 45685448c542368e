/*
 * Tracks the link's health from poll outcomes. Record updates a silent-poll counter and, for each
 * reply that arrived, a 50-entry ring of damage flags through AddReply. State and DamagedPercent
 * are derived from those fields on each call. Record compares them before and after to report
 * whether this outcome changed either.
 */
#include "link/link_health.h"

namespace rcterm {

bool LinkHealth::Record(PollOutcome outcome) {
    // The snapshots are taken before the update, so the return value reflects only this outcome.
    const LinkHealthState stateBefore = State();
    const int percentBefore = DamagedPercent();
    switch (outcome) {
        case PollOutcome::ScreenReady:
            silentPolls_ = 0;
            AddReply(false);
            break;
        case PollOutcome::Discarded:
            silentPolls_ = 0;
            AddReply(true);
            break;
        // A lost reply leaves the ring and the damage flag untouched, so earlier damage shows
        // again once replies return.
        case PollOutcome::ReplyLost:
            ++silentPolls_;
            break;
    }
    return State() != stateBefore || DamagedPercent() != percentBefore;
}

void LinkHealth::AddReply(bool damaged) {
    if (replies_ == kReplyWindow) {
        // Once the ring is full, the flag about to be overwritten leaves the count first; until
        // then replies_ grows up to 50.
        damagedCount_ -= damaged_[next_] ? 1 : 0;
    } else {
        ++replies_;
    }
    damaged_[next_] = damaged;
    damagedCount_ += damaged ? 1 : 0;
    next_ = (next_ + 1) % kReplyWindow;
    // Damage shows at 6 failed replies in the window and clears only at 2 or fewer; counts of 3 to
    // 5 keep the state before.
    if (damagedCount_ >= kDamagedToShow) {
        damageShown_ = true;
    } else if (damagedCount_ <= kDamagedToClear) {
        damageShown_ = false;
    }
}

// Assigning a default-built object clears the ring, counters and flags together.
void LinkHealth::Reset() {
    *this = LinkHealth();
}

LinkHealthState LinkHealth::State() const {
    if (silentPolls_ >= kSilentPollsForNoReply) {
        return LinkHealthState::NoReply;
    }
    return damageShown_ ? LinkHealthState::Damaged : LinkHealthState::Good;
}

int LinkHealth::DamagedPercent() const {
    if (State() != LinkHealthState::Damaged || replies_ == 0) {
        return 0;
    }
    // Rounded to nearest: 6 of 50 gives (600 + 25) / 50 = 12, and 7 of 9 gives (700 + 4) / 9 = 78.
    return static_cast<int>((damagedCount_ * 100 + replies_ / 2) / replies_);
}

}  // namespace rcterm
