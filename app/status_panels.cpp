#include "app/status_panels.h"

#include <QLabel>
#include <algorithm>

namespace rcterm {

namespace {

// Space between two panels, as the status bars of the system draw it.
constexpr int kPanelGap = 2;
// Room around a text inside its sunken frame.
constexpr int kTextMargin = 4;
// What a status bar keeps above (3) and below (2) the widgets it lays out.
constexpr int kBarRoom = 5;

}  // namespace

StatusPanels::StatusPanels(const std::vector<StatusPanel>& panels, QWidget* parent)
    : QWidget(parent) {
    setObjectName("StatusPanels");
    // The row takes what the status bar gives it; the panels beyond the right edge are cut off.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
    MakeRoomInBar();
}

int StatusPanels::RowHeight() const {
    int height = fontMetrics().height();
    for (const QLabel* label : labels_) {
        height = std::max(height, label->fontMetrics().height() + 2 * label->frameWidth());
    }
    return height;
}

// The window gives its status bar a fixed height made for the usual font. A taller one, the bold
// face or a substitute with longer descenders, would lose underscores and descenders at the
// bottom: the bar grows by what it needs, and stays as it was for a font that fits.
void StatusPanels::MakeRoomInBar() {
    QWidget* bar = parentWidget();
    if (bar == nullptr) {
        return;
    }
    const int needed = RowHeight() + kBarRoom;
    if (bar->maximumHeight() < needed) {
        bar->setMaximumHeight(needed);
    }
    if (bar->minimumHeight() < needed) {
        bar->setMinimumHeight(needed);
    }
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
    return QSize(width, RowHeight());
}

QSize StatusPanels::minimumSizeHint() const {
    return QSize(0, RowHeight());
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
