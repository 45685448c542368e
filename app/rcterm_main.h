#pragma once

namespace rcterm {

struct ProgramDescription;

// The program entry shared by both programs: single instance, the main window, the connection
// at start, the event loop. Returns the process exit code (0 on every path).
int RunTerminal(int argc, char** argv, const ProgramDescription& description);

}  // namespace rcterm
