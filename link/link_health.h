#pragma once

#include <array>
#include <cstddef>

#include "link/display_poll.h"

namespace rcterm {

// What the display polls say about the link.
enum class LinkHealthState {
    Good,     // the amplifier answers, and few of its replies fail their checks
    NoReply,  // the last polls brought no reply at all
    Damaged,  // too many of the last replies failed their checks
};

// Judges the link from the outcomes of the display polls. NoReply after two polls in a row
// without any reply (silence, or no sync bytes); a reply that fails its checks is still an
// answer and ends it. Damaged once more than a tenth of the last 50 replies failed, and until
// no more than one in twenty of them does, so that the figure never blinks at the limit and a
// single damaged reply never shows. A silent amplifier outranks the damage of before.
class LinkHealth {
  public:
    static constexpr std::size_t kSilentPollsForNoReply = 2;
    static constexpr std::size_t kReplyWindow = 50;
    // Damaged shows from this many failed replies in the window and clears at the lower count.
    static constexpr std::size_t kDamagedToShow = kReplyWindow / 10 + 1;
    static constexpr std::size_t kDamagedToClear = kReplyWindow / 20;

    // Takes the outcome of one poll; true when State() or DamagedPercent() changed.
    bool Record(PollOutcome outcome);
    // A new connection starts with a clean record.
    void Reset();

    LinkHealthState State() const;
    // The share of failed replies among the last ones (up to 50), rounded; 0 unless Damaged.
    int DamagedPercent() const;

  private:
    void AddReply(bool damaged);

    std::array<bool, kReplyWindow> damaged_{};  // a ring of the last replies: failed checks
    std::size_t replies_ = 0;                   // replies in the ring
    std::size_t next_ = 0;                      // where the next reply goes
    std::size_t damagedCount_ = 0;
    std::size_t silentPolls_ = 0;  // polls in a row without any reply
    bool damageShown_ = false;
};

}  // namespace rcterm
