#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace rcterm {

// How much of a window stays on a screen at the least, so that it can still be grabbed there.
inline constexpr int kReachablePixels = 40;

// The areas the windows may use: each screen's geometry less its panels and docks.
QList<QRect> AvailableScreenAreas();

// The area nearest to a point (the one holding it, if any); an empty rectangle without areas.
QRect NearestArea(QPoint point, const QList<QRect>& areas);

// An outer size no smaller than the minimum and no larger than the area, whatever was asked
// for (damaged settings may ask for anything).
QSize FitOuterSize(QSize wanted, QSize minimum, QRect area);

// Where a window of this outer size goes when asked for at wanted: there, if its caption is on a
// screen with at least kReachablePixels of it in view; otherwise wholly onto the nearest screen.
QPoint PlaceOnScreens(QPoint wanted, QSize outer, const QList<QRect>& areas);

}  // namespace rcterm
