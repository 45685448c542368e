#include "app/window_outer_size.h"

#include <QEvent>
#include <QWidget>

#include "app/screen_fit.h"

namespace rcterm {

WindowOuterSize::WindowOuterSize(QWidget& window, QSize minimumOuter)
    : QObject(&window),
      window_(window),
      minimumOuter_(minimumOuter),
      outer_(window.size()),
      frame_(Frame()) {
    window.installEventFilter(this);
}

void WindowOuterSize::SetSize(QSize outer) {
    const QRect area = NearestArea(window_.frameGeometry().topLeft(), AvailableScreenAreas());
    outer_ = FitOuterSize(outer, minimumOuter_, area);
    frame_ = Frame();
    Apply();
}

bool WindowOuterSize::eventFilter(QObject* watched, QEvent* event) {
    // Maximised, full-screen or minimised, the window has the window manager's size; the outer
    // size stays the one it returns to.
    constexpr Qt::WindowStates kManaged =
        Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
    if (watched != &window_ || (window_.windowState() & kManaged)) {
        return false;
    }
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowStateChange: {
            const QSize frame = Frame();
            if (frame != frame_) {
                // The window manager has framed the window (or framed it anew): the inner size
                // shrinks by the frame, the outer size stays.
                frame_ = frame;
                Apply();
            } else if (event->type() == QEvent::Resize && !applying_) {
                outer_ = window_.size() + frame_;
            }
            break;
        }
        default:
            break;
    }
    return false;
}

QSize WindowOuterSize::Frame() const {
    return window_.frameGeometry().size() - window_.geometry().size();
}

void WindowOuterSize::Apply() {
    // The resizes made here are the outer size itself, not a size to take over from the window.
    applying_ = true;
    window_.setMinimumSize((minimumOuter_ - frame_).expandedTo(QSize(0, 0)));
    window_.resize((outer_ - frame_).expandedTo(window_.minimumSize()));
    applying_ = false;
}

}  // namespace rcterm
