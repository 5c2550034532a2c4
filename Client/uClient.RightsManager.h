#pragma once

// The logged-in user's rights and capabilities, loaded from "/group".

#include <QDateTime>
#include <QRecursiveMutex>
#include <QString>

#include <functional>
#include <memory>

class TContainer;
class TQORGroup;

class IRightsManager
{
public:
    virtual ~IRightsManager() = default;
    // Whether the group holds the right or capability of that code; reloads the group first
    // when the last load lies more than 60 s back.
    virtual bool HasRight(quint8 ACode) = 0;
    virtual bool HasCapability(quint8 ACode) = 0;
    // Reads "/group" synchronously; a failed or unreadable reply keeps the current group.
    virtual void LoadGroup() = 0;
};

// Keeps the rights group of the logged-in user. Every operation takes FCriticalSection;
// a check that reloads enters it again on the same thread.
class TRightsManager : public IRightsManager
{
public:
    // The local time now; tests pass their own clock.
    using TClock = std::function<QDateTime()>;

    // Loads the group at once, through the REST action manager of the global container.
    TRightsManager();
    explicit TRightsManager(TClock AClock);
    ~TRightsManager() override;

    bool HasRight(quint8 ACode) override;
    bool HasCapability(quint8 ACode) override;
    void LoadGroup() override;

    QString GroupName();

    // The reload interval: a check reloads when the last load is older than this.
    static constexpr qint64 RefreshIntervalMs = 60000;

private:
    QString GetGroupName();
    void RefreshWhenStale();

    std::unique_ptr<TQORGroup> FGroup;
    QDateTime FLastUpdate;
    QRecursiveMutex FCriticalSection;
    TClock FClock;
};

std::shared_ptr<IRightsManager> RightsManager();
void RegisterRightsManager(TContainer &AContainer);
