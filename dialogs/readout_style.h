#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace rcterm {

// The readouts of the connection dialogs: black, bold 13 pixels, lime, or yellow for "NONE".
inline const QColor kReadoutLime = QColor(0x00, 0xFF, 0x00);
inline const QColor kReadoutYellow = QColor(0xFF, 0xFF, 0x00);

// The form font of the connection dialogs. "MS Sans Serif" is asked for by name; where it is
// missing, Qt picks a sans-serif font of the same pixel size so the fixed layout still fits.
QFont DialogFont();

void MakeReadout(QLabel& label, bool sunken);
void SetReadoutColor(QLabel& label, const QColor& color);

}  // namespace rcterm
