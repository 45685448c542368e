/*
 * Reads a process's figures from the text files under /proc/<pid>. CPU ticks come from stat,
 * nanosecond run time comes from each thread's schedstat and is summed over the task folder, and
 * peak memory comes from status. Each reader returns -1 when its file cannot be opened or parsed.
 */
#include "process_stats.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rcterm::bench {

double CpuSeconds(std::int64_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The last ')' is searched for because the command name may itself contain one.
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
        return -1.0;
    }
    // Fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // The +2 skips ") ", so the first word is field 3 (the state); utime and stime are fields 14
    // and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stoull(field);
        } else if (i == 15) {
            stime = std::stoull(field);
        }
    }
    // Ticks are divided by the system's tick rate: 250 ticks at 100 per second give 2.5 s.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ThreadRunSeconds(std::int64_t pid, std::int64_t tid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) +
                            "/schedstat");
    unsigned long long runNs = 0;
    // The first number in schedstat is the thread's time on a CPU in nanoseconds.
    if (!(schedstat >> runNs)) {
        return -1.0;
    }
    return static_cast<double>(runNs) / 1e9;
}

double RunSeconds(std::int64_t pid) {
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
    if (error) {
        return -1.0;
    }
    double total = 0;
    for (const auto& task : tasks) {
        // A thread that ends meanwhile no longer counts.
        const double seconds = ThreadRunSeconds(pid, std::stoll(task.path().filename().string()));
        total += seconds > 0 ? seconds : 0;
    }
    return total;
}

long PeakResidentKb(std::int64_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // stol skips the blanks after the tag and stops at " kB", so "VmHWM:   51200 kB" gives
            // 51200.
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

}  // namespace rcterm::bench
