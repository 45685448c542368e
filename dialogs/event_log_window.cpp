/*
 * Shows the event log's lines in a read-only, unwrapped text view that keeps its newest 5000
 * blocks. The window hands its QtWakeNotifier to the log at construction and takes it back in the
 * destructor. Each Woken signal runs ReadNewLines, which asks the log for the lines since next_
 * and appends them. Copy all puts the view's text on the clipboard.
 */
#include "dialogs/event_log_window.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "dialogs/screen_centre.h"
#include "eventlog/event_log.h"

namespace rcterm {

namespace {

// Past this many lines the view drops the oldest from its top, so Copy all copies at most these.
constexpr int kKeptBlocks = 5000;

}  // namespace

EventLogWindow::EventLogWindow(EventLog& log, QWidget* parent)
    : QDialog(parent, Qt::Window), log_(log) {
    setObjectName("EventLogWindow");
    setWindowTitle("Event log");
    resize(640, 320);

    memLog = new QPlainTextEdit(this);
    memLog->setObjectName("memLog");
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setMaximumBlockCount(kKeptBlocks);
    memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    const QString file = QString::fromStdString(log.FileName());
    stFile = new QLabel(file.isEmpty() ? "Kept in memory only" : "Written to " + file, this);
    stFile->setObjectName("stFile");
    stFile->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btnCopyAll = new QPushButton("Copy all", this);
    btnCopyAll->setObjectName("btnCopyAll");
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    connect(btnCopyAll, &QPushButton::clicked, this, &EventLogWindow::CopyAll);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(stFile, 1);
    buttons->addWidget(btnCopyAll);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memLog, 1);
    layout->addLayout(buttons);

    // Connected before the notifier is handed over, so no wake goes unheard; the direct
    // ReadNewLines then picks up lines written before the window existed.
    connect(&newLines_, &QtWakeNotifier::Woken, this, &EventLogWindow::ReadNewLines);
    log_.SetWake(&newLines_);
    ReadNewLines();
}

EventLogWindow::~EventLogWindow() {
    // Taken back before newLines_ is destroyed after this body, so the log is not left holding a
    // pointer to it.
    log_.SetWake(nullptr);
}

void EventLogWindow::setVisible(bool visible) {
    if (visible) {
        MoveToScreenCentreOnce(*this);
    }
    QDialog::setVisible(visible);
}

void EventLogWindow::ReadNewLines() {
    const std::vector<std::string> lines = log_.LinesSince(next_);
    if (lines.empty()) {
        return;
    }
    QScrollBar* bar = memLog->verticalScrollBar();
    // Measured before appending, because the appends raise the maximum and afterwards the view
    // would never seem to be at the end.
    const bool atEnd = bar->value() == bar->maximum();
    for (const std::string& line : lines) {
        memLog->appendPlainText(QString::fromStdString(line));
    }
    if (atEnd) {
        bar->setValue(bar->maximum());
    }
}

void EventLogWindow::CopyAll() {
    QGuiApplication::clipboard()->setText(memLog->toPlainText());
}

}  // namespace rcterm
