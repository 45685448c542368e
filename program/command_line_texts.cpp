/*
 * Builds the version line and the usage-error message from the program's name.
 */
#include "program/command_line_texts.h"

#include "program/version.h"

namespace rcterm {

std::string VersionText(const std::string& program) {
    return program + " " + kProgramVersion + "\n";
}

std::string UsageErrorText(const std::string& program, const std::string& fault,
                           const std::string& helpText, const std::string& helpCall) {
    // When helpText has no newline, find returns npos and the whole text is kept as the usage
    // line.
    const std::string usage = helpText.substr(0, helpText.find('\n'));
    return program + ": " + fault + "\n" + usage + "\nTry '" + helpCall + "'.\n";
}

}  // namespace rcterm
