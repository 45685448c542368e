#include "app/desktop_identity.h"

#include <QApplication>
#include <QString>

#include "dialogs/program_icon.h"
#include "program/program_description.h"

namespace rcterm {

void ApplyDesktopIdentity(QApplication& app, const ProgramDescription& description) {
    // On X11 the application name becomes the class of WM_CLASS; set here it no longer depends
    // on the name the executable was started under.
    QApplication::setApplicationName(QString::fromStdString(description.programName));
    QGuiApplication::setDesktopFileName(QString::fromStdString(description.desktopId));
    app.setWindowIcon(ProgramIcon());
}

}  // namespace rcterm
