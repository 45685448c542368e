#pragma once

#include <QWidget>
#include <vector>

#include "program/program_description.h"

class QLabel;

namespace rcterm {

// The row of panels in the main window's status bar. Each panel keeps its width, at least the
// width its widest text needs in the font in use; a narrow window cuts the row off at its right
// edge instead of squeezing the panels over one another. The row covers its status bar (the parent)
// but for the size grip, so that the panels' font keeps its descenders in the bar's height.
class StatusPanels final : public QWidget {
    Q_OBJECT

  public:
    StatusPanels(const std::vector<StatusPanel>& panels, QWidget* parent);

    int Count() const { return static_cast<int>(labels_.size()); }
    QLabel* Panel(int index) const { return labels_[index]; }
    // Nothing for a panel the program does not have.
    QString Text(int index) const;
    void SetText(int index, const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LayOut();
    // Follows the bar's size.
    void FillBar();

    std::vector<QLabel*> labels_;
};

}  // namespace rcterm
