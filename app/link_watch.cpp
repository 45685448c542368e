/*
 * Keeps the polls' health and the automatic reconnect in one report, and emits it only when it
 * differs from the last one emitted. The connection control feeds it poll outcomes and connect
 * events. The single-shot pause timer calls startConnect after kReconnectPause. ConnectStarted
 * stops the pause and moves a running reconnect to Connecting.
 */
#include "app/link_watch.h"

#include <utility>

namespace rcterm {

LinkWatch::LinkWatch(std::function<void()> startConnect, QObject* parent)
    : QObject(parent), startConnect_(std::move(startConnect)) {
    pause_.setSingleShot(true);
    // A coarse timer may end a pause a little early.
    pause_.setTimerType(Qt::PreciseTimer);
    pause_.setInterval(kReconnectPause);
    connect(&pause_, &QTimer::timeout, this, [this] { startConnect_(); });
}

void LinkWatch::SetReconnect(bool on) {
    reconnectOn_ = on;
    // Turning the reconnect on changes nothing at once; it applies at the next lost link or failed
    // connect.
    if (!on) {
        EndReconnect();
        Publish();
    }
}

bool LinkWatch::PollEnded(PollOutcome outcome) {
    const Clock::time_point now = Clock::now();
    const LinkHealthState before = health_.State();
    // The NO REPLY clock starts only on entering NoReply, so further silent polls do not restart
    // it.
    if (health_.Record(outcome)) {
        if (health_.State() == LinkHealthState::NoReply && before != LinkHealthState::NoReply) {
            noReplySince_ = now;
        }
        Publish();
    }
    // With NoReply entered at t=0 and the reconnect on, polls ending before t=10 s return false;
    // the first at or after 10 s returns true.
    return reconnectOn_ && health_.State() == LinkHealthState::NoReply &&
           now - noReplySince_ >= kNoReplyLimit;
}

void LinkWatch::PollingResumed() {
    noReplySince_ = Clock::now();
}

void LinkWatch::ConnectStarted() {
    pause_.stop();
    if (report_.reconnect != ReconnectPhase::Off) {
        report_.reconnect = ReconnectPhase::Connecting;
        // Only connects made while a reconnect is under way are counted.
        ++report_.attempts;
        Publish();
    }
}

void LinkWatch::WentOnline() {
    EndReconnect();
    health_.Reset();
    report_.online = true;
    Publish();
}

bool LinkWatch::LinkLost(const std::string& reason) {
    health_.Reset();
    report_.online = false;
    if (!reconnectOn_) {
        Publish();
        return false;
    }
    // Attempts start from zero for each lost link; a failed connect keeps the count going.
    report_.attempts = 0;
    return RetryLater(reason);
}

bool LinkWatch::ConnectFailed(const std::string& message, bool worthRetrying) {
    if (!reconnectOn_ || !worthRetrying) {
        EndReconnect();
        Publish();
        return false;
    }
    return RetryLater(message);
}

void LinkWatch::Stop() {
    EndReconnect();
    health_.Reset();
    report_.online = false;
    Publish();
}

bool LinkWatch::RetryLater(const std::string& reason) {
    report_.reconnect = ReconnectPhase::Waiting;
    report_.reason = reason;
    pause_.start();
    Publish();
    return true;
}

void LinkWatch::EndReconnect() {
    pause_.stop();
    report_.reconnect = ReconnectPhase::Off;
    report_.attempts = 0;
    report_.reason.clear();
}

void LinkWatch::Publish() {
    report_.health = health_.State();
    report_.damagedPercent = health_.DamagedPercent();
    // Health and percentage are refreshed from health_ first; an equal report emits nothing.
    if (report_ == published_) {
        return;
    }
    published_ = report_;
    emit healthChanged(published_);
}

}  // namespace rcterm
