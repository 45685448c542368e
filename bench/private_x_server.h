#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private X server (Xvfb) on a display it picks itself, with the openbox window manager when
// that is installed: a real X server for the benchmarks that measure what drawing costs there.
namespace rcterm::bench {

class PrivateXServer {
  public:
    // Throws std::runtime_error with the reason when the server does not start.
    PrivateXServer();
    // Stops the window manager and the server.
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // The DISPLAY value, e.g. ":99".
    QString Display() const { return display_; }
    qint64 ServerPid() const { return server_.processId(); }
    bool WindowManager() const { return windowManager_.state() == QProcess::Running; }

  private:
    void StartWindowManager();

    QTemporaryDir dir_;
    QProcess server_;
    QProcess windowManager_;
    QString display_;
};

}  // namespace rcterm::bench
