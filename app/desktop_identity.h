#pragma once

class QApplication;

namespace rcterm {

struct ProgramDescription;

// Names the program to the desktop before its first window exists: the window class that docks
// match against the desktop entry, the entry's id (the Wayland app id) and the windows' icon.
void ApplyDesktopIdentity(QApplication& app, const ProgramDescription& description);

}  // namespace rcterm
