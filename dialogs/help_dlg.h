#pragma once

#include <QDialog>

namespace rcterm {

struct ProgramDescription;

// The About box: the program's icon, name and purpose in a bevelled frame, and OK.
class THelpDlg final : public QDialog {
    Q_OBJECT

  public:
    THelpDlg(const ProgramDescription& description, QWidget* parent);

    // Centred on the screen, not on the main window, before it shows up.
    void setVisible(bool visible) override;
};

}  // namespace rcterm
