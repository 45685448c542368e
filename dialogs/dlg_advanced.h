#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace rcterm {

// The baud-rate dialog: one of the seven rates of the baud index table; the line format is
// fixed. Opened from the COM port dialog, which sets and reads the scroll bar.
class TdlgAdv : public QDialog {
    Q_OBJECT

  public:
    explicit TdlgAdv(QWidget* parent = nullptr);

    // Shows the rate at the scroll bar's position.
    void sbIdxBaudRateChange();

    QFrame* const Bevel1;
    QLabel* const Label1;
    QLabel* const Label2;
    QLabel* const Label3;
    QLabel* const Label4;
    QLabel* const stReadTimeout;
    QScrollBar* const sbIdxBaudRate;
    QPushButton* const OKBtn;
    QPushButton* const CancelBtn;

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace rcterm
