#pragma once

namespace rcterm {

class EventLog;
struct LinkHealthReport;

// Writes to the event log what changed between two reports of the link's watch: the amplifier
// falling silent or answering again, damaged replies, and each step of the automatic reconnect.
void LogLinkWatchChange(EventLog& log, const LinkHealthReport& before,
                        const LinkHealthReport& after);

}  // namespace rcterm
