/*
 * Keeps one running instance per user and program kind. Claim tries a QLockFile and, when it wins,
 * listens on a QLocalServer; a later start finds the lock held and calls NotifyRunningInstance,
 * which connects to that server and sends one activation line that ReadRequests turns into the
 * Activated signal. The lock file and socket names share one base, the kind name and the user,
 * built once in the constructor.
 */
#include "uClient.SingleInstance.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <pwd.h>
#include <unistd.h>

namespace {

const QByteArray ActivateRequest = QByteArrayLiteral("activate\n");

// The login name, reduced to characters that are safe in a file name; the user id without one.
QString UserName()
{
    QString name;
    // getpwuid can give null; the name then stays empty and the numeric user id is used instead.
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        name = QString::fromLocal8Bit(entry->pw_name);
    QString safe;
    // Every other character is dropped, so "user@host" becomes "userhost".
    for (const QChar c : std::as_const(name))
        if (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.')
            safe += c;
    return safe.isEmpty() ? QString::number(::getuid()) : safe;
}

QString RuntimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

} // namespace

TSingleInstance::TSingleInstance(const QString &AKindName, QObject *AParent) : QObject(AParent)
{
    const QDir folder(RuntimeFolder());
    // For kind "Kind" and user "user" this gives "Kind-user.lock" and "Kind-user.socket" in the
    // same folder.
    const QString base = AKindName + u'-' + UserName();
    FLockFileName = folder.filePath(base + QStringLiteral(".lock"));
    FServerName = folder.filePath(base + QStringLiteral(".socket"));
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::Claim()
{
    FLock = std::make_unique<QLockFile>(FLockFileName);
    // A lock is stale only when its process is gone, however long it has been held.
    FLock->setStaleLockTime(0);
    // tryLock(0) returns at once. LockFailedError means another process holds the lock, so false;
    // any other error returns true, and this instance runs without a lock or a server.
    if (!FLock->tryLock(0))
        return FLock->error() != QLockFile::LockFailedError;

    // A socket file left by a crashed run would refuse the listen.
    QLocalServer::removeServer(FServerName);
    // Parented to this object, so the server is deleted with it.
    FServer = new QLocalServer(this);
    // UserAccessOption restricts the socket to the same user.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen only warns and Claim still returns true; later starts then cannot reach this
    // instance and their NotifyRunningInstance returns false.
    if (!FServer->listen(FServerName))
        qWarning("Cannot listen on %s: %s", qUtf8Printable(FServerName), qUtf8Printable(FServer->errorString()));
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::ReadRequests);
    return true;
}

void TSingleInstance::ReadRequests()
{
    // Drains every pending connection; each socket is deleted later once it disconnects.
    while (QLocalSocket *socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Only the first complete line counts, and the socket is disconnected after it; the
        // request must equal "activate\n" byte for byte, newline included.
        const auto read = [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine();
            socket->disconnectFromServer();
            if (request == ActivateRequest)
                emit Activated();
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        // Called once at once because the line may already be buffered before the readyRead
        // connection exists.
        read();
    }
}

bool TSingleInstance::NotifyRunningInstance(int AWaitMs) const
{
    // The first instance listens right after it took the lock; give it that moment.
    const QDeadlineTimer deadline(AWaitMs);
    QLocalSocket socket;
    for (;;) {
        // Retries every 50 ms until the deadline; with AWaitMs 3000 attempts go on for about three
        // seconds, and the wait per attempt never goes below 0.
        socket.connectToServer(FServerName);
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    socket.write(ActivateRequest);
    // The write gets at least 100 ms even when the connect used up the whole deadline.
    if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 100))))
        return false;
    socket.disconnectFromServer();
    return true;
}

void ActivateApplicationWindow(QWidget *AMainWindow)
{
    // A modal dialog, such as the login, takes precedence over the main window.
    QWidget *target = QApplication::activeModalWidget();
    if (!target)
        target = AMainWindow;
    if (!target)
        return;
    if (target->isMinimized())
        target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
    // A hidden window is not shown; only a visible one is raised and activated.
    if (target->isVisible()) {
        target->raise();
        target->activateWindow();
    }
}
