/*
 * Turns the link watch's report into the status bar panel's text and tooltip, and keeps the
 * "Reconnect automatically" action, the settings and the watch in step. The constructor sets the
 * action and the watch from the saved option before it connects the toggled signal. It then shows
 * the current report, so the panel is right from the start; every later healthChanged calls Show.
 */
#include "app/link_health_view.h"

#include <QAction>
#include <QLabel>

#include "app/connection_control.h"
#include "app/main_actions.h"
#include "program/program_description.h"
#include "settings/settings_values.h"

namespace rcterm {

QString LinkHealthText(const LinkHealthReport& report) {
    // A reconnect under way sets the text to RECONNECTING whatever the health is.
    if (report.reconnect != ReconnectPhase::Off) {
        return "RECONNECTING";
    }
    switch (report.health) {
        case LinkHealthState::NoReply:
            return "NO REPLY";
        case LinkHealthState::Damaged:
            // A damagedPercent of 25 gives "DAMAGED 25%".
            return QString("DAMAGED %1%").arg(report.damagedPercent);
        case LinkHealthState::Good:
            break;
    }
    // Good gives the empty text, leaving the panel blank.
    return QString();
}

QString LinkHealthHint(const LinkHealthReport& report, bool hasComPort) {
    if (report.reconnect != ReconnectPhase::Off) {
        QString hint = QString("RECONNECTING: the link was lost:\n%1\n")
                           .arg(QString::fromStdString(report.reason));
        if (report.reconnect == ReconnectPhase::Connecting) {
            // The attempt count is shown only while Connecting; while Waiting the line is left
            // out.
            hint += QString("Connect attempt %1 is under way. ").arg(report.attempts);
        }
        return hint + QString(
                          "A new connect starts %1 s after each failed one, until the "
                          "amplifier is online again; Disconnect stops it.")
                          .arg(LinkWatch::kReconnectPause.count());
    }
    switch (report.health) {
        case LinkHealthState::NoReply:
            return QString(
                       "NO REPLY: the amplifier has not answered the last polls.\nCheck that "
                       "it is switched on and its cable plugged in at both ends%1.")
                .arg(hasComPort ? ", and that the baud rate is the amplifier's" : "");
        case LinkHealthState::Damaged:
            return QString(
                       "DAMAGED: %1% of the amplifier's last replies failed their checks and "
                       "were dropped; the display keeps the last good one.\nCheck the cable "
                       "and its plugs, and keep it away from the antenna and its feed line.")
                .arg(report.damagedPercent);
        case LinkHealthState::Good:
            break;
    }
    return QString();
}

LinkHealthView::LinkHealthView(const ProgramDescription& description, MainActions& actions,
                               QLabel& panel, ConnectionControl& connection,
                               SettingsValues& settings, QObject* parent)
    : QObject(parent), description_(description), actions_(actions), panel_(panel) {
    LinkWatch& watch = connection.Watch();
    connect(&watch, &LinkWatch::healthChanged, this, &LinkHealthView::Show);
    // The action is checked before toggled is connected, so the start does not write the saved
    // value back; the watch is set directly instead.
    actions.actReconnect->setChecked(settings.reconnectAutomatically);
    watch.SetReconnect(settings.reconnectAutomatically);
    // The lambda keeps references to settings and the watch, so both must outlive this object.
    connect(actions.actReconnect, &QAction::toggled, this, [&settings, &watch](bool on) {
        settings.reconnectAutomatically = on;
        watch.SetReconnect(on);
    });
    Show(watch.Report());
}

void LinkHealthView::Show(const LinkHealthReport& report) {
    panel_.setText(LinkHealthText(report));
    panel_.setToolTip(LinkHealthHint(report, description_.hasComPort));
    // While a reconnect waits, the window is offline, and only Disconnect can end it.
    if (report.reconnect == ReconnectPhase::Waiting) {
        actions_.actClose->setEnabled(true);
    } else if (shownPhase_ == ReconnectPhase::Waiting) {
        actions_.actClose->setEnabled(false);
    }
    // Remembered so that the next report can tell that Waiting has ended.
    shownPhase_ = report.reconnect;
}

}  // namespace rcterm
