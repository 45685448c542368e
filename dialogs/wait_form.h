#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace rcterm {

struct ProgramDescription;

// The small tool window shown while connecting. "Abort process" and its close box ask for the
// attempts to stop; being hidden otherwise (a minimised main window) asks for nothing.
class TWaitForm final : public QWidget {
    Q_OBJECT

  public:
    explicit TWaitForm(const ProgramDescription& description, QWidget* parent = nullptr);

    QProgressBar* pbWait;
    QPushButton* btnAbort;

  signals:
    void abortRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void btnAbortClick();
};

}  // namespace rcterm
