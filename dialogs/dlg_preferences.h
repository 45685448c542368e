#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "dialogs/prompts.h"

namespace rcterm {

class D2xx;

// The USB ID-string dialog: reads the serial number of the single attached FTDI device and
// lets the user address the amplifier by it. It only chooses values; it never opens a device.
class TdlgPreferences : public QDialog {
    Q_OBJECT

  public:
    // devices lists the attached FTDI devices; null when the program has no device list, which
    // then reads as no device attached.
    TdlgPreferences(Prompts& prompts, D2xx* devices, QWidget* parent = nullptr);

    // Runs the dialog on the main window's values. On OK writes both back (an empty ID string
    // always leaves ID addressing off) and returns true; on Cancel changes nothing.
    bool Execute(std::string& idString, bool& idAddressing);

    // Asks the device list for the one attached device and takes its serial number.
    void btnAcquireClick();
    // ID addressing needs an ID string; the text shows plain while it is on.
    void cbIDClick();

    QFrame* const Bevel1;
    QLabel* const StaticText1;
    QLabel* const stID;
    QCheckBox* const cbID;
    QPushButton* const btnAcquire;
    QPushButton* const OKBtn;
    QPushButton* const CancelBtn;

    void setVisible(bool visible) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void ShowIdStyle();

    Prompts& prompts_;
    D2xx* devices_;
    // From the dialog's showing until it closes; while it is being filled the check box's
    // handler keeps still.
    bool activated_ = false;
};

}  // namespace rcterm
