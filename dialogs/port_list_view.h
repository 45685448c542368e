#pragma once

#include <QTreeWidget>
#include <vector>

#include "link/port_folder.h"

namespace rcterm {

// The serial ports of the COM port dialog, one line each: COM number, device, maker, product,
// serial number and whether this user may open it. Picking a numbered line reports its number.
class PortListView : public QTreeWidget {
    Q_OBJECT

  public:
    enum Column { kNumber, kDevice, kMaker, kProduct, kSerialNumber, kAccess, kColumnCount };

    explicit PortListView(QWidget* parent = nullptr);

    void Fill(const std::vector<PortListEntry>& ports);

    // Makes the line of COM n the current one, or none when no line has n; nothing is reported.
    void ShowNumber(int n);

    // The COM number of a line, 0 for a port that no number opens.
    static int NumberOf(const QTreeWidgetItem& item);

  signals:
    void NumberPicked(int n);

  private:
    void CurrentChanged(QTreeWidgetItem* current);
    void FitColumns();

    bool showing_ = false;
};

}  // namespace rcterm
