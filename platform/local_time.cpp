/*
 * Builds the local timestamp text from one reading of the system clock, falling back to a fixed
 * text if the conversion fails.
 */
#include "platform/local_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace rcterm {

std::string LocalTimestamp() {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Milliseconds past the whole second, from the same reading: 1234 ms since the epoch gives
    // 234.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    // localtime_r: the entries come from several threads.
    if (::localtime_r(&seconds, &local) == nullptr) {
        return "(no local time)";
    }
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    char text[48];
    std::snprintf(text, sizeof text, "%s.%03d", date, static_cast<int>(millis));
    return text;
}

}  // namespace rcterm
