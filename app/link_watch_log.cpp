/*
 * Writes one event-log entry for each noteworthy difference between two link reports: a health
 * change while the link stays online, entering the reconnect wait or getting a new reason for it,
 * and each new connect attempt.
 */
#include "app/link_watch_log.h"

#include "app/link_watch.h"
#include "eventlog/event_entries.h"
#include "eventlog/event_log.h"

namespace rcterm {

void LogLinkWatchChange(EventLog& log, const LinkHealthReport& before,
                        const LinkHealthReport& after) {
    // Going offline resets the health; that is the disconnect's entry, not an answer.
    if (before.online && after.online && before.health != after.health) {
        if (before.health == LinkHealthState::NoReply) {
            log.Add(AnsweringAgainEntry());
        } else if (before.health == LinkHealthState::Damaged) {
            log.Add(RepliesSoundAgainEntry());
        }
        // Both ends of a change are logged: NoReply to Damaged adds AnsweringAgain, then
        // DamagedReplies with the new percentage.
        if (after.health == LinkHealthState::NoReply) {
            log.Add(NotAnsweringEntry());
        } else if (after.health == LinkHealthState::Damaged) {
            log.Add(DamagedRepliesEntry(after.damagedPercent));
        }
    }
    // A changed reason while already waiting logs the wait again.
    if (after.reconnect == ReconnectPhase::Waiting &&
        (before.reconnect != ReconnectPhase::Waiting || before.reason != after.reason)) {
        log.Add(ReconnectWaitingEntry(after.reason,
                                      static_cast<int>(LinkWatch::kReconnectPause.count())));
    }
    if (after.reconnect == ReconnectPhase::Connecting && after.attempts != before.attempts) {
        log.Add(ReconnectAttemptEntry(after.attempts));
    }
}

}  // namespace rcterm
