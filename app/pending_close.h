#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

namespace rcterm {

// Closes a window on behalf of the system (a termination signal), as its close box would:
// modal dialogs and message boxes in the way are dismissed first, and while mustWait holds (a
// firmware update that cannot be broken off) the close waits and is tried again.
class PendingClose final : public QObject {
  public:
    PendingClose(QWidget& window, std::function<bool()> mustWait, QObject* parent = nullptr);

    void Request();
    bool Requested() const { return requested_; }

  private:
    void Attempt();

    QWidget& window_;
    std::function<bool()> mustWait_;
    QTimer retry_;
    bool requested_ = false;
};

}  // namespace rcterm
