#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <optional>
#include <string>

#include "dialogs/dlg_advanced.h"
#include "dialogs/port_list_view.h"
#include "dialogs/prompts.h"
#include "link/port_folder.h"
#include "platform/network_probe.h"

namespace rcterm {

// The COM port dialog: the port number with the device behind it, the serial ports present to
// pick it from, and the way to the baud-rate dialog. It only chooses values; it never opens the
// port. For a serial-over-network server it tells whether the server answers, found off the
// window thread.
class TdlgCom : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int IdxBaudRate READ IdxBaudRate WRITE SetIdxBaudRate)

  public:
    // ports tells what each number opens and numbers new adapters; failures to number one are
    // shown through prompts.
    TdlgCom(Prompts& prompts, PortFolder& ports, QWidget* parent = nullptr);

    // Runs the dialog on the main window's values; on OK writes both back and returns true, on
    // Cancel changes nothing. Values outside 0..256 and 0..6 count as 0 and 6.
    bool Execute(int& comNumber, int& baudIndex);

    // The baud index while the dialog is open; values outside 0..6 count as 6.
    int IdxBaudRate() const;
    void SetIdxBaudRate(int index);

    // Shows the port of the scroll bar's position, the device behind it and its line in the list.
    void sbSetChange();
    // Runs the baud-rate dialog from the centre of this one; OK there sets IdxBaudRate.
    void btnAdvClick();

    QFrame* const Bevel1;
    QLabel* const Label1;
    QLabel* const stReadout;
    QScrollBar* const sbSet;
    QPushButton* const btnAdv;
    QPushButton* const OKBtn;
    QPushButton* const CancelBtn;
    QLabel* const stDevice;
    QLabel* const lblPorts;
    PortListView* const lvPorts;
    TdlgAdv* const dlgAdv;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void ShowDevice();
    void ShowServerAnswer();
    void SetDeviceText(const QString& text);
    void NumberNewAdapters();
    void FillPortList();

    Prompts& prompts_;
    PortFolder& ports_;
    int idxBaudRate_;
    // The port description on show, and the server whose answer is awaited for it.
    std::string deviceText_;
    std::optional<NetworkAddress> server_;
    // Answers are kept while the dialog is open; the next opening asks again.
    NetworkProbe probe_;
    QTimer probeTimer_;
};

}  // namespace rcterm
