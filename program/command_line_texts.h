#pragma once

#include <string>

namespace rcterm {

// "NAME VERSION" and a newline, as --version prints it, with the project's version.
std::string VersionText(const std::string& program);

// What a bad command line prints on standard error: the fault after the program's name, the
// usage line that begins helpText, and the call that shows the whole help text.
std::string UsageErrorText(const std::string& program, const std::string& fault,
                           const std::string& helpText, const std::string& helpCall);

}  // namespace rcterm
