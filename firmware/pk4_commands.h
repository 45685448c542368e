#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace rcterm {

// Runs rcterm-pk4 with the arguments after the program name and returns its exit status:
// 0 done, 1 a bad package, a file that cannot be read or written or a failed update,
// 2 bad arguments.
int RunPk4(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace rcterm
