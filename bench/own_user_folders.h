#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace rcterm::bench {

// Settings, instance lock and state of the benchmark's own, for as long as it lives: another
// copy running on this machine, or the user's own files, are no concern of a measurement.
class OwnUserFolders {
  public:
    OwnUserFolders() {
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        qputenv("XDG_STATE_HOME", state_.path().toUtf8());
    }

    QString ConfigPath() const { return config_.path(); }

  private:
    QTemporaryDir config_;
    QTemporaryDir runtime_;
    QTemporaryDir state_;
};

}  // namespace rcterm::bench
