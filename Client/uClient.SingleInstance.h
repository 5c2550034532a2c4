#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QWidget;

// One running instance per user and program kind. The first start holds a lock file and
// listens on a local socket in the user's runtime folder, both named after the program kind
// and the user; a later start finds the lock taken, tells the first through the socket and
// ends. A lock or socket left by a crashed run is taken over. Main thread only.
class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstance(const QString &AKindName, QObject *AParent = nullptr);
    ~TSingleInstance() override;

    // True for the first instance, which from now on hears of later starts; also True when
    // the lock cannot be made at all (the program then runs as if it were the only one).
    bool Claim();
    // Tells the instance that holds the lock that the program was started again. False when it
    // could not be reached within AWaitMs.
    bool NotifyRunningInstance(int AWaitMs = 3000) const;

    QString LockFileName() const { return FLockFileName; }
    QString ServerName() const { return FServerName; }

signals:
    // Another start of the program reached this one (on the main thread).
    void Activated();

private:
    void ReadRequests();

    QString FLockFileName;
    QString FServerName;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer *FServer = nullptr;
};

// Brings the program to the user after a second start: the active modal dialog (the login, a
// message) when there is one, else the main window, restored first when it is minimised.
void ActivateApplicationWindow(QWidget *AMainWindow);
