#include "app/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QtGlobal>

namespace rcterm {

namespace {

constexpr int kAnswerTimeoutMs = 2000;
constexpr int kConnectRetryMs = 50;
constexpr qint64 kMaxRequestBytes = 256;
const QByteArray kHandled = QByteArrayLiteral("handled");

// The user's own runtime folder keeps both names apart from other users' copies.
QString InstanceFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

QString PathIn(const QString& folder, const std::string& name) {
    if (name.empty()) {
        return {};
    }
    return folder + QLatin1Char('/') + QString::fromStdString(name);
}

int Remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
}

}  // namespace

SingleInstance::SingleInstance(const ProgramDescription& description, QObject* parent)
    : QObject(parent), message_(QByteArray::fromStdString(description.bringToFrontMessage)) {
    const QString folder = InstanceFolder();
    const QString lockName = PathIn(folder, description.mutexName);
    lockPath_ = lockName.isEmpty() ? QString() : lockName + QStringLiteral(".lock");
    serverPath_ = PathIn(folder, description.bringToFrontMessage);
}

SingleInstance::~SingleInstance() {
    // The server goes first: once the lock is free a new copy may listen on the same name,
    // and closing our server afterwards would remove its socket.
    server_.reset();
    lock_.reset();
}

bool SingleInstance::TryAcquire() {
    if (lock_ || lockPath_.isEmpty()) {
        return true;
    }
    auto lock = std::make_unique<QLockFile>(lockPath_);
    // Only a dead owner makes the lock stale; a copy may run for weeks.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            return false;
        }
        qWarning("rcterm: cannot create the instance lock %s; running without it",
                 qPrintable(lockPath_));
        return true;
    }
    lock_ = std::move(lock);
    Listen();
    return true;
}

void SingleInstance::Listen() {
    if (serverPath_.isEmpty()) {
        return;
    }
    // We hold the lock, so a socket left under this name belongs to a copy that died.
    QLocalServer::removeServer(serverPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::AcceptConnections);
    if (!server_->listen(serverPath_)) {
        qWarning(
            "rcterm: cannot listen on %s (%s); a second copy cannot bring this one to the "
            "front",
            qPrintable(serverPath_), qPrintable(server_->errorString()));
        server_.reset();
    }
}

void SingleInstance::AcceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { HandleRequest(*socket); });
        HandleRequest(*socket);
    }
}

void SingleInstance::HandleRequest(QLocalSocket& socket) {
    if (!socket.canReadLine()) {
        if (socket.bytesAvailable() > kMaxRequestBytes) {
            socket.abort();
        }
        return;
    }
    if (socket.readLine().trimmed() == message_) {
        emit bringToFrontRequested();
        socket.write(kHandled + '\n');
        socket.flush();
    }
    socket.disconnectFromServer();
}

bool SingleInstance::AskRunningCopyToFront() {
    if (serverPath_.isEmpty()) {
        return false;
    }
    const QDeadlineTimer deadline(kAnswerTimeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(serverPath_);
        if (socket.waitForConnected(Remaining(deadline))) {
            break;
        }
        // Started together with the running copy: it may hold the lock but not listen yet.
        if (deadline.remainingTime() <= kConnectRetryMs) {
            return false;
        }
        QThread::msleep(kConnectRetryMs);
    }
    socket.write(message_ + '\n');
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(Remaining(deadline))) {
            return false;
        }
    }
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(Remaining(deadline))) {
            return false;
        }
    }
    return socket.readLine().trimmed() == kHandled;
}

}  // namespace rcterm
