#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>

#include "link/display_poll.h"
#include "link/link_health.h"

namespace rcterm {

// Where the automatic reconnect stands.
enum class ReconnectPhase {
    Off,         // no reconnect under way
    Waiting,     // the link was lost; the next connect starts when the pause is over
    Connecting,  // a connect of the reconnect is under way
};

// What the watch of the link tells: the health of the present connection's polls, and the
// automatic reconnect after a lost link.
struct LinkHealthReport {
    // Online: from going online to a disconnect or a lost link. The health judges the polls of
    // that connection; offline it is Good, and leaving NoReply then means no answer came.
    bool online = false;
    LinkHealthState health = LinkHealthState::Good;
    int damagedPercent = 0;  // with Damaged
    ReconnectPhase reconnect = ReconnectPhase::Off;
    int attempts = 0;    // connects the reconnect under way has started
    std::string reason;  // while reconnecting: why the link was lost, or what the last connect met

    bool operator==(const LinkHealthReport&) const = default;
};

// Watches the link for the connection control: judges each poll (LinkHealth) and, with
// "Reconnect automatically" on, connects again after a link failure or a long NO REPLY, every
// 5 s, until a connect goes online or the user disconnects. Each change is published once,
// by healthChanged, for the status bar and for anyone who keeps a record.
class LinkWatch final : public QObject {
    Q_OBJECT

  public:
    using Clock = std::chrono::steady_clock;
    // NO REPLY for this long gives the link up; the reconnect pauses this long before a connect.
    static constexpr std::chrono::seconds kNoReplyLimit{10};
    static constexpr std::chrono::seconds kReconnectPause{5};

    // startConnect starts the connect procedure, as the Connect action does.
    LinkWatch(std::function<void()> startConnect, QObject* parent);

    void SetReconnect(bool on);
    bool Reconnect() const { return reconnectOn_; }
    const LinkHealthReport& Report() const { return published_; }

    // One poll ended (not one cut short on purpose). True when the link is to be given up: the
    // amplifier has been silent for kNoReplyLimit and the reconnect is on.
    bool PollEnded(PollOutcome outcome);
    // Polling goes on after a pause (Freeze, ON, an update): the time without polls is no
    // silence, so a NO REPLY counts its time afresh.
    void PollingResumed();
    // A connect starts, the reconnect's own or the user's.
    void ConnectStarted();
    // A connect reached the amplifier: a fresh record, and the reconnect is over.
    void WentOnline();
    // The link was lost while online (a failed link, or a long silence) and is closed now. True
    // when the reconnect takes over, so that no message box waits for somebody to close it.
    bool LinkLost(const std::string& reason);
    // A connect failed. A failure that trying again cannot mend (no port chosen, the user's
    // abort) ends the reconnect. True when the reconnect takes over, as above.
    bool ConnectFailed(const std::string& message, bool worthRetrying);
    // The user disconnected, or the window closes: offline, and no reconnect follows.
    void Stop();

  signals:
    // The single place where the link's health and the reconnect are seen to change.
    void healthChanged(const LinkHealthReport& report);

  private:
    bool RetryLater(const std::string& reason);
    void EndReconnect();
    void Publish();

    std::function<void()> startConnect_;
    LinkHealth health_;
    LinkHealthReport report_;     // as it stands
    LinkHealthReport published_;  // as last told
    bool reconnectOn_ = false;
    Clock::time_point noReplySince_{};
    QTimer pause_;
};

}  // namespace rcterm
