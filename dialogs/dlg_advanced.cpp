/*
 * Builds a fixed-size dialog with every child placed at absolute pixel positions. The scroll bar's
 * position is an index into the baud table, and the readout shows the rate for that index whenever
 * the value changes. OK and Cancel only accept or reject; the COM port dialog sets the scroll bar
 * before exec and reads it back after an accept.
 */
#include "dialogs/dlg_advanced.h"

#include <QShowEvent>

#include "dialogs/readout_style.h"
#include "link/baud_rates.h"

namespace rcterm {

TdlgAdv::TdlgAdv(QWidget* parent)
    : QDialog(parent),
      Bevel1(new QFrame(this)),
      Label1(new QLabel(QStringLiteral("&Baud Rate"), this)),
      Label2(new QLabel(QStringLiteral("8 Data Bit"), this)),
      Label3(new QLabel(QStringLiteral("1 Stop Bit"), this)),
      Label4(new QLabel(QStringLiteral("No Parity"), this)),
      stReadTimeout(new QLabel(this)),
      sbIdxBaudRate(new QScrollBar(Qt::Horizontal, this)),
      OKBtn(new QPushButton(QStringLiteral("OK"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("dlgAdv"));
    setWindowTitle(QStringLiteral("Term_QX_FENTIX_advanced settings"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setFont(DialogFont());
    // The child geometries below assume this 226 x 145 client area.
    setFixedSize(226, 145);

    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(11, 8, 203, 89);

    const struct {
        QLabel* label;
        const char* name;
        int left;
        int top;
    } labels[] = {{Label1, "Label1", 21, 30},
                  {Label2, "Label2", 159, 26},
                  {Label3, "Label3", 159, 44},
                  {Label4, "Label4", 159, 62}};
    // Each label is moved first and then sized to its own text.
    for (const auto& [label, name, left, top] : labels) {
        label->setObjectName(QLatin1String(name));
        label->move(left, top);
        label->adjustSize();
    }
    // The & in "&Baud Rate" makes Alt+B move focus to the scroll bar through this buddy.
    Label1->setBuddy(sbIdxBaudRate);

    stReadTimeout->setObjectName(QStringLiteral("stReadTimeout"));
    MakeReadout(*stReadTimeout, false);
    stReadTimeout->setGeometry(81, 26, 73, 20);

    sbIdxBaudRate->setObjectName(QStringLiteral("sbIdxBaudRate"));
    sbIdxBaudRate->setGeometry(22, 58, 132, 17);
    // Every position is a valid table index, and with both steps at 1 each click, key or page
    // moves exactly one rate.
    sbIdxBaudRate->setRange(0, kBaudIndexCount - 1);
    sbIdxBaudRate->setSingleStep(1);
    sbIdxBaudRate->setPageStep(1);
    sbIdxBaudRate->setFocusPolicy(Qt::StrongFocus);
    // Qt's scroll bars invert keys and wheel by default; here Left lowers the rate as it reads.
    sbIdxBaudRate->setInvertedControls(false);
    // valueChanged also fires for setValue from the COM port dialog, so the readout follows
    // programmatic changes too.
    connect(sbIdxBaudRate, &QScrollBar::valueChanged, this, &TdlgAdv::sbIdxBaudRateChange);

    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(23, 108, 75, 25);
    // As the default button, OK is what Enter activates.
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(127, 108, 75, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Tab runs from the scroll bar to OK and then to Cancel.
    setTabOrder(sbIdxBaudRate, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    // This fills the readout for the initial position 0 before any change has happened.
    sbIdxBaudRateChange();
}

void TdlgAdv::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every opening starts at the rate, whatever had the focus when the dialog last closed.
    if (!event->spontaneous()) {
        sbIdxBaudRate->setFocus();
    }
}

void TdlgAdv::sbIdxBaudRateChange() {
    // The readout shows the rate as a plain number.
    stReadTimeout->setText(QString::number(BaudRateOfIndex(sbIdxBaudRate->value())));
}

}  // namespace rcterm
