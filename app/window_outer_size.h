#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace rcterm {

// Keeps a top-level window at an outer size (frame and caption included). Under a window
// manager the frame is known only some time after the window is shown; whenever the frame
// changes, the outer size is applied again, so that the outer size, not the inner one, stays.
// Sizes the user makes by dragging become the new outer size; a maximised window keeps the
// outer size it returns to.
class WindowOuterSize final : public QObject {
  public:
    WindowOuterSize(QWidget& window, QSize minimumOuter);

    // The outer size the window has, or is being brought to while its frame is not yet known.
    QSize Size() const { return outer_; }
    // Fitted between the minimum and the size of the screen the window is on.
    void SetSize(QSize outer);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QSize Frame() const;
    void Apply();

    QWidget& window_;
    const QSize minimumOuter_;
    QSize outer_;
    QSize frame_;
    bool applying_ = false;
};

}  // namespace rcterm
