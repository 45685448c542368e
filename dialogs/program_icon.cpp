/*
 * Collects the eight PNG sizes from the Qt resources into one icon, each file registered at its
 * own pixel size.
 */
#include "dialogs/program_icon.h"

#include <QString>

namespace rcterm {

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/net.rcterm.Rcterm-%1.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

}  // namespace rcterm
