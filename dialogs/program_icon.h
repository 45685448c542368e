#pragma once

#include <QIcon>

namespace rcterm {

// The program's icon, in every size that it is drawn in (16 to 256 pixels), for the windows and
// the About box; the same pictures the desktop shows for the installed program.
QIcon ProgramIcon();

}  // namespace rcterm
