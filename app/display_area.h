#pragma once

#include <QWidget>
#include <functional>

namespace rcterm {

// The main window's client area between the menu and the status bar: three thin frame strips
// and the picture, stretched without smoothing over the rest.
class DisplayArea final : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kStripWidth = 2;

    DisplayArea(const QImage& picture, QWidget* parent);

    // The rectangle the picture fills: the area less the left, top and right strips.
    QRect DisplayRect() const;

    // Runs at every paint, before the picture is drawn (status bar, hint, size recording).
    void SetBeforePaint(std::function<void()> hook);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const QImage& picture_;
    std::function<void()> beforePaint_;
};

}  // namespace rcterm
