#pragma once

#include <QWidget>
#include <atomic>

class QProgressBar;
class QPushButton;

namespace rcterm {

struct ProgramDescription;

// The small tool window shown while connecting. Its visibility is the connect procedure's abort
// signal: "Abort process" (or its close box) hides it.
class TWaitForm final : public QWidget {
    Q_OBJECT

  public:
    explicit TWaitForm(const ProgramDescription& description, QWidget* parent = nullptr);

    // Safe to ask from the connect task's thread.
    bool IsShown() const { return shown_.load(); }

    QProgressBar* pbWait;
    QPushButton* btnAbort;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void btnAbortClick();

    std::atomic<bool> shown_{false};
};

}  // namespace rcterm
