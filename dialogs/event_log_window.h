#pragma once

#include <QDialog>
#include <cstdint>

#include "platform/qt_wake_notifier.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace rcterm {

class EventLog;

// "Event log": the entries of this run, read-only, following new ones as they are written, with
// the file they go to and "Copy all". Not modal; it reads the log's memory, never the disk.
class EventLogWindow final : public QDialog {
    Q_OBJECT

  public:
    // log must outlive the window.
    EventLogWindow(EventLog& log, QWidget* parent);
    ~EventLogWindow() override;

    void setVisible(bool visible) override;

    QPlainTextEdit* memLog;
    QLabel* stFile;
    QPushButton* btnCopyAll;
    QPushButton* btnClose;

  private:
    // Appends the lines written since the last look; the view follows them when it showed the
    // end, and stays where the user scrolled to otherwise.
    void ReadNewLines();
    void CopyAll();

    EventLog& log_;
    std::uint64_t next_ = 0;
    QtWakeNotifier newLines_;
};

}  // namespace rcterm
