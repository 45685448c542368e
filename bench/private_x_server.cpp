#include "private_x_server.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <stdexcept>

namespace rcterm::bench {

namespace {

constexpr int kStartMs = 10000;

}  // namespace

PrivateXServer::PrivateXServer() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) {
        throw std::runtime_error("Xvfb is missing (Debian package xvfb)");
    }
    // -displayfd: the server takes a free display and writes its number on stdout, so that
    // runs beside other servers never collide. The screen holds the largest factory preset.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    if (!server_.waitForStarted(kStartMs)) {
        throw std::runtime_error("Xvfb does not start: " + server_.errorString().toStdString());
    }
    QByteArray number;
    while (!number.contains('\n') && server_.waitForReadyRead(kStartMs)) {
        number += server_.readAllStandardOutput();
    }
    number = number.trimmed();
    if (number.isEmpty()) {
        throw std::runtime_error("Xvfb did not name its display");
    }
    display_ = ":" + QString::fromLatin1(number);
    StartWindowManager();
}

// Without a window manager the windows have no frames, which is still a real X server; the
// measurement says which it was.
void PrivateXServer::StartWindowManager() {
    if (QStandardPaths::findExecutable("openbox").isEmpty()) {
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    windowManager_.setProcessEnvironment(environment);
    windowManager_.setStandardOutputFile(QProcess::nullDevice());
    windowManager_.setStandardErrorFile(QProcess::nullDevice());
    // openbox runs its start-up command once it manages the screen.
    const QString ready = dir_.filePath("wm-ready");
    windowManager_.start("openbox", {"--startup", "touch " + ready});
    if (!windowManager_.waitForStarted(kStartMs) ||
        !QTest::qWaitFor([&] { return QFile::exists(ready); }, kStartMs)) {
        windowManager_.kill();
        windowManager_.waitForFinished(kStartMs);
    }
}

PrivateXServer::~PrivateXServer() {
    for (QProcess* process : {&windowManager_, &server_}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(kStartMs)) {
                process->kill();
                process->waitForFinished(kStartMs);
            }
        }
    }
}

}  // namespace rcterm::bench
