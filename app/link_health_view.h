#pragma once

#include <QObject>
#include <QString>

#include "app/link_watch.h"

class QLabel;

namespace rcterm {

class ConnectionControl;
class MainActions;
struct ProgramDescription;
struct SettingsValues;

// The panel's text for a report of the link's watch: empty while all is well.
QString LinkHealthText(const LinkHealthReport& report);
// What the text means and what to check; empty with the text. Only a link with a COM port has
// a baud rate of its own to check.
QString LinkHealthHint(const LinkHealthReport& report, bool hasComPort);

// The window's side of the link's watch: the status bar's last panel tells the link's health
// and a reconnect under way, its tooltip what that means; the "Reconnect automatically" item
// keeps its option in the settings; Disconnect is offered to end a reconnect that waits.
class LinkHealthView final : public QObject {
    Q_OBJECT

  public:
    LinkHealthView(const ProgramDescription& description, MainActions& actions, QLabel& panel,
                   ConnectionControl& connection, SettingsValues& settings, QObject* parent);

  private:
    void Show(const LinkHealthReport& report);

    const ProgramDescription& description_;
    MainActions& actions_;
    QLabel& panel_;
    ReconnectPhase shownPhase_ = ReconnectPhase::Off;
};

}  // namespace rcterm
