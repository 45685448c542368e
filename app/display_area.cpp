#include "app/display_area.h"

#include <QPainter>

namespace rcterm {

DisplayArea::DisplayArea(const QImage& picture, QWidget* parent)
    : QWidget(parent), picture_(picture) {
    setObjectName("DisplayArea");
    setAutoFillBackground(true);
    // Every paint draws the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect DisplayArea::DisplayRect() const {
    return rect().adjusted(kStripWidth, kStripWidth, -kStripWidth, 0);
}

void DisplayArea::SetBeforePaint(std::function<void()> hook) {
    beforePaint_ = std::move(hook);
}

void DisplayArea::paintEvent(QPaintEvent*) {
    if (beforePaint_) {
        beforePaint_();
    }
    QPainter painter(this);
    const QPalette& colours = palette();
    // Lowered bevels: the top strip outer, the side strips inner.
    painter.fillRect(0, 0, width(), kStripWidth, colours.color(QPalette::Window));
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(0, 1, width() - 1, 1);
    painter.fillRect(0, kStripWidth, kStripWidth, height() - kStripWidth,
                     colours.color(QPalette::Dark));
    painter.fillRect(width() - kStripWidth, kStripWidth, kStripWidth, height() - kStripWidth,
                     colours.color(QPalette::Light));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect target = DisplayRect();
    if (target.isValid()) {
        // Qt stretches a 24-bit image through its worker threads; a 32-bit copy of the small
        // picture is stretched on this thread alone, and faster.
        painter.drawImage(target, picture_.convertToFormat(QImage::Format_RGB32));
    }
}

}  // namespace rcterm
