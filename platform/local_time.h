#pragma once

#include <string>

namespace rcterm {

// The local date and time of now as the event log shows it: "2026-12-13 07:14:03.123".
std::string LocalTimestamp();

}  // namespace rcterm
