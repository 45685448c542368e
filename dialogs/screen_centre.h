#pragma once

class QWidget;

namespace rcterm {

// Moves a window, frame included, to the centre of the screen it is on.
void MoveToScreenCentre(QWidget& window);

}  // namespace rcterm
