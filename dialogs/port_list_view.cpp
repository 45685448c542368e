#include "dialogs/port_list_view.h"

#include <QHeaderView>
#include <QStringList>

#include "link/com_numbers.h"

namespace rcterm {

namespace {

constexpr int kNumberRole = Qt::UserRole;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The whole line in one tool tip, since the narrow list shows only part of it at a time.
QString ToolTipOf(const QTreeWidgetItem& item, const QTreeWidget& tree) {
    QStringList lines;
    for (int column = 0; column < tree.columnCount(); ++column) {
        if (!item.text(column).isEmpty()) {
            lines << tree.headerItem()->text(column) + QStringLiteral(": ") + item.text(column);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

PortListView::PortListView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(kColumnCount);
    setHeaderLabels({QStringLiteral("COM"), QStringLiteral("Device"), QStringLiteral("Maker"),
                     QStringLiteral("Product"), QStringLiteral("Serial number"),
                     QStringLiteral("Access")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideMiddle);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::currentItemChanged, this, &PortListView::CurrentChanged);
}

void PortListView::Fill(const std::vector<PortListEntry>& ports) {
    showing_ = true;
    clear();
    for (const PortListEntry& port : ports) {
        auto* item = new QTreeWidgetItem(this);
        item->setData(kNumber, kNumberRole, port.number);
        item->setText(kNumber, port.number == kNoComPort
                                   ? QStringLiteral("none")
                                   : QStringLiteral("COM%1").arg(port.number));
        item->setText(kDevice, Text(port.device));
        item->setText(kMaker, Text(port.maker));
        item->setText(kProduct, Text(port.product));
        item->setText(kSerialNumber, Text(port.serialNumber));
        item->setText(kAccess, Text(port.access));
        item->setToolTip(kNumber, port.number == kNoComPort
                                      ? QStringLiteral("No COM number opens this port: link it "
                                                       "in the ports folder as comN.")
                                      : QString());
        const QString whole = ToolTipOf(*item, *this);
        for (int column = kDevice; column < kColumnCount; ++column) {
            item->setToolTip(column, whole);
        }
        if (!port.present) {
            // Still pickable: the number stays the adapter's until it is plugged in again.
            for (int column = 0; column < kColumnCount; ++column) {
                item->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
            }
        }
    }
    if (ports.empty()) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(kDevice, QStringLiteral("no serial port found"));
        item->setFlags(Qt::NoItemFlags);
    }
    FitColumns();
    // Set even though none: otherwise the first line becomes current when the list takes the
    // focus, and merely tabbing through it would pick a port.
    setCurrentItem(nullptr);
    showing_ = false;
}

void PortListView::ShowNumber(int n) {
    showing_ = true;
    QTreeWidgetItem* line = nullptr;
    for (int row = 0; row < topLevelItemCount() && line == nullptr; ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        if (n != kNoComPort && NumberOf(*item) == n) {
            line = item;
        }
    }
    if (line != nullptr) {
        setCurrentItem(line);
    } else {
        setCurrentItem(nullptr);
        clearSelection();
    }
    showing_ = false;
}

// A long device path (an unplugged adapter's by-id name) would push the other columns out of
// sight; it is shortened in the middle instead, and the column can still be widened.
void PortListView::FitColumns() {
    for (int column = 0; column < kColumnCount; ++column) {
        resizeColumnToContents(column);
    }
    const int widest = viewport()->width() * 2 / 5;
    if (columnWidth(kDevice) > widest) {
        setColumnWidth(kDevice, widest);
    }
}

int PortListView::NumberOf(const QTreeWidgetItem& item) {
    return item.data(kNumber, kNumberRole).toInt();
}

void PortListView::CurrentChanged(QTreeWidgetItem* current) {
    if (showing_ || current == nullptr) {
        return;
    }
    if (const int n = NumberOf(*current); n != kNoComPort) {
        emit NumberPicked(n);
    }
}

}  // namespace rcterm
