#include "app/pending_close.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace rcterm {

namespace {

constexpr int kRetryMs = 50;

}  // namespace

PendingClose::PendingClose(QWidget& window, std::function<bool()> mustWait, QObject* parent)
    : QObject(parent), window_(window), mustWait_(std::move(mustWait)) {
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &PendingClose::Attempt);
}

void PendingClose::Request() {
    requested_ = true;
    Attempt();
}

void PendingClose::Attempt() {
    if (!window_.isVisible()) {
        return;
    }
    // A modal box runs an event loop of its own, maybe inside a worker's synchronised call:
    // answer it as its Cancel would, and close only once its loop has unwound.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        retry_.start();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        retry_.start();
        return;
    }
    if (mustWait_()) {
        retry_.start();
        return;
    }
    if (!window_.close()) {
        retry_.start();
    }
}

}  // namespace rcterm
