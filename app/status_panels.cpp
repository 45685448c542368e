#include "app/status_panels.h"

#include <QEvent>
#include <QLabel>
#include <QSizeGrip>
#include <algorithm>

namespace rcterm {

namespace {

// Space between two panels, as the status bars of the system draw it.
constexpr int kPanelGap = 2;
// Room around a text inside its sunken frame.
constexpr int kTextMargin = 4;
// The row fills its bar below this gap, whatever a status bar's own layout keeps around the
// widgets it holds (3 px above, 2 below): in the bar's fixed 19 px the panels' text needs that.
constexpr int kTopGap = 1;

}  // namespace

StatusPanels::StatusPanels(const std::vector<StatusPanel>& panels, QWidget* parent)
    : QWidget(parent) {
    setObjectName("StatusPanels");
    for (const StatusPanel& panel : panels) {
        auto* label = new QLabel(this);
        label->setAlignment((panel.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        const int needed =
            label->fontMetrics().horizontalAdvance(QString::fromStdString(panel.widestText)) +
            2 * (label->frameWidth() + kTextMargin);
        label->setFixedWidth(std::max(panel.width, needed));
        labels_.push_back(label);
    }
    if (parent != nullptr) {
        parent->installEventFilter(this);
        FillBar();
    }
}

bool StatusPanels::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        FillBar();
    }
    return QWidget::eventFilter(watched, event);
}

void StatusPanels::FillBar() {
    QWidget* bar = parentWidget();
    // The size grip keeps its corner; the panels beyond the row's right edge are cut off.
    int width = bar->width();
    if (const auto* grip = bar->findChild<QSizeGrip*>(); grip != nullptr && !grip->isHidden()) {
        width -= grip->sizeHint().width();
    }
    setGeometry(0, kTopGap, std::max(width, 0), std::max(bar->height() - kTopGap, 0));
}

QString StatusPanels::Text(int index) const {
    return index >= 0 && index < Count() ? labels_[index]->text() : QString();
}

void StatusPanels::SetText(int index, const QString& text) {
    if (index >= 0 && index < Count()) {
        labels_[index]->setText(text);
    }
}

QSize StatusPanels::sizeHint() const {
    int width = 0;
    for (const QLabel* label : labels_) {
        width += label->width() + kPanelGap;
    }
    return QSize(width, fontMetrics().height() + 4);
}

QSize StatusPanels::minimumSizeHint() const {
    return QSize(0, fontMetrics().height());
}

void StatusPanels::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void StatusPanels::LayOut() {
    int x = 0;
    for (QLabel* label : labels_) {
        label->setGeometry(x, 0, label->width(), height());
        x += label->width() + kPanelGap;
    }
}

}  // namespace rcterm
