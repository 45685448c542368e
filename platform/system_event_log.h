#pragma once

#include <memory>
#include <string>

#include "eventlog/event_log.h"

namespace rcterm {

// The file of a program's event log: $XDG_STATE_HOME/Dravik/<programName>.log, or
// ~/.local/state/Dravik/<programName>.log.
std::string EventLogPath(const std::string& programName);

// The program's event log in that file, stamped with the local time.
std::unique_ptr<EventLog> MakeSystemEventLog(const std::string& programName);

}  // namespace rcterm
