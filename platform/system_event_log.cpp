/*
 * Names the log file by joining the state folder, programName and ".log", and builds an EventLog
 * writing to it with local timestamps; each call makes a new log.
 */
#include "platform/system_event_log.h"

#include "platform/folder_log_files.h"
#include "platform/local_time.h"
#include "platform/user_folders.h"

namespace rcterm {

std::string EventLogPath(const std::string& programName) {
    return DravikStateFolder() + "/" + programName + ".log";
}

std::unique_ptr<EventLog> MakeSystemEventLog(const std::string& programName) {
    return std::make_unique<EventLog>(std::make_unique<FolderLogFiles>(EventLogPath(programName)),
                                      LocalTimestamp);
}

}  // namespace rcterm
