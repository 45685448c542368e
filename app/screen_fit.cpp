/*
 * Keeps stored window sizes and positions usable on the screens present now. A size is clamped
 * between the minimum and the target area, with the minimum winning. A position stays if enough of
 * the window can still be grabbed; otherwise it is pulled onto the nearest screen. All sums are
 * done in 64 bits.
 */
#include "app/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace rcterm {

namespace {

// Stored coordinates may be anything an int holds; sums of them are done in 64 bits.
std::int64_t DistanceSquared(QPoint point, const QRect& area) {
    const std::int64_t x = point.x();
    const std::int64_t y = point.y();
    // dx is 0 within the area's columns and otherwise the gap to the nearer edge: x = -10 against
    // left 0 gives 10.
    const std::int64_t dx =
        x < area.left() ? area.left() - x : (x > area.right() ? x - area.right() : 0);
    const std::int64_t dy =
        y < area.top() ? area.top() - y : (y > area.bottom() ? y - area.bottom() : 0);
    return dx * dx + dy * dy;
}

// When high is below low (an area smaller than the minimum), high is raised to low. With a minimum
// of 300 and an area 200 wide, the result is 300.
int Clamp(int value, std::int64_t low, std::int64_t high) {
    return static_cast<int>(std::clamp<std::int64_t>(value, low, std::max(low, high)));
}

}  // namespace

QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back(screen->availableGeometry());
    }
    return areas;
}

// A point inside an area scores 0, and ties keep the earlier area.
QRect NearestArea(QPoint point, const QList<QRect>& areas) {
    QRect nearest;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (const QRect& area : areas) {
        const std::int64_t distance = DistanceSquared(point, area);
        if (distance < best) {
            best = distance;
            nearest = area;
        }
    }
    return nearest;
}

QSize FitOuterSize(QSize wanted, QSize minimum, QRect area) {
    if (area.isEmpty()) {
        return wanted.expandedTo(minimum);
    }
    return QSize(Clamp(wanted.width(), minimum.width(), area.width()),
                 Clamp(wanted.height(), minimum.height(), area.height()));
}

QPoint PlaceOnScreens(QPoint wanted, QSize outer, const QList<QRect>& areas) {
    // With an 800-wide window on an area from x = 0 that is 1920 wide, x may run from -760 to
    // 1880, leaving 40 pixels in view. The top edge must stay inside the area.
    const std::int64_t reachableWidth = std::min(kReachablePixels, std::max(outer.width(), 1));
    const std::int64_t reachableHeight = std::min(kReachablePixels, std::max(outer.height(), 1));
    for (const QRect& area : areas) {
        const std::int64_t left = area.left();
        const std::int64_t top = area.top();
        if (wanted.x() >= left - (outer.width() - reachableWidth) &&
            wanted.x() <= left + area.width() - reachableWidth && wanted.y() >= top &&
            wanted.y() <= top + area.height() - reachableHeight) {
            return wanted;
        }
    }
    // Out of reach: onto the nearest screen, whole where it fits, its top left corner first.
    const QRect area = NearestArea(wanted, areas);
    if (area.isEmpty()) {
        return wanted;
    }
    // Clamp lets the low bound win, so a window larger than the area is aligned to its top left
    // corner.
    return QPoint(
        Clamp(wanted.x(), area.left(), std::int64_t{area.left()} + area.width() - outer.width()),
        Clamp(wanted.y(), area.top(), std::int64_t{area.top()} + area.height() - outer.height()));
}

}  // namespace rcterm
