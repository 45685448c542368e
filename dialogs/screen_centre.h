#pragma once

class QWidget;

namespace rcterm {

// Moves a window, frame included, to the centre of the screen it is on.
void MoveToScreenCentre(QWidget& window);

// The same, the first time only: afterwards the window stays where the user put it. For windows
// that stay open beside the main window, which a window manager would centre on it, with their
// title bar above the screen when the main window stands at its top.
void MoveToScreenCentreOnce(QWidget& window);

}  // namespace rcterm
