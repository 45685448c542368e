#pragma once

namespace rcterm {

class D2xx;
struct ProgramDescription;

// The program entry shared by both programs: single instance, the main window, the connection
// at start, the event loop. usbDevices lists the FTDI devices of the USB program (null where
// there is none). Returns the process exit code (0 on every path).
int RunTerminal(int argc, char** argv, const ProgramDescription& description,
                D2xx* usbDevices = nullptr);

}  // namespace rcterm
