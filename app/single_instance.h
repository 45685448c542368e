#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

#include "program/program_description.h"

class QLocalSocket;

namespace rcterm {

// One running copy per program: a lock file named after the program's mutex marks the running
// copy, and a local socket named after its bring-to-front message lets a second copy reach it.
class SingleInstance final : public QObject {
    Q_OBJECT

  public:
    explicit SingleInstance(const ProgramDescription& description, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this copy is the running one, and then listens for a second copy. Also true
    // when no lock can be made at all, so that the program runs all the same; false only
    // when another copy holds the lock.
    bool TryAcquire();

    // Second copy: asks the running copy to come to the front and waits, about two seconds at
    // most, for its answer. True when it answered that it handled the request.
    bool AskRunningCopyToFront();

    QString LockFilePath() const { return lockPath_; }
    QString ServerPath() const { return serverPath_; }

  signals:
    // The running copy was asked to come to the front: restore, raise and activate it.
    void bringToFrontRequested();

  private:
    void Listen();
    void AcceptConnections();
    void HandleRequest(QLocalSocket& socket);

    QByteArray message_;
    QString lockPath_;
    QString serverPath_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace rcterm
