#pragma once

// The registry of push-channel handlers by channel name.

#include "MethodPointer.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

// A handler of one channel's messages, given the channel's name and the message's data.
using TWebSocketCallBackProc = TMethodPointer<const QString &, const QString &>;

// The registry of channel handlers behind the push channel. Channel names are exact,
// case-sensitive texts; empty names are ignored.
class ICallBackManager
{
public:
    virtual ~ICallBackManager() = default;

    // A handler whose object is a QObject is removed by itself when that object is destroyed.
    virtual void RegisterCallBack(const QString &AChannel, const TWebSocketCallBackProc &AHandler) = 0;
    virtual void UnregisterCallBack(const QString &AChannel, const TWebSocketCallBackProc &AHandler) = 0;
    // Removes every handler bound to that object, on every channel.
    virtual void UnregisterObject(const void *AObject) = 0;
    virtual bool HasChannel(const QString &AChannel) = 0;
    // A snapshot; the lock is not held while the caller walks it.
    virtual QStringList GetChannels() = 0;
    // Runs the channel's handlers in registration order, holding the lock.
    virtual void DoCallBack(const QString &AChannel, const QString &AData) = 0;
    virtual QString NewCallBackId() = 0;
    // The registry's re-entrant lock, for callers that need several operations as one step.
    // Lock order across the push channel: the websocket manager's lock first, then this one.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

class TCallBackManager : public ICallBackManager
{
public:
    TCallBackManager() = default;
    TCallBackManager(const TCallBackManager &) = delete;
    TCallBackManager &operator=(const TCallBackManager &) = delete;
    ~TCallBackManager() override;

    // The process-wide registry, created on first use.
    static std::shared_ptr<ICallBackManager> Instance();
    // Drops the unit's reference (unit shutdown); the next Instance() starts empty.
    static void ReleaseInstance();

    void RegisterCallBack(const QString &AChannel, const TWebSocketCallBackProc &AHandler) override;
    void UnregisterCallBack(const QString &AChannel, const TWebSocketCallBackProc &AHandler) override;
    void UnregisterObject(const void *AObject) override;
    bool HasChannel(const QString &AChannel) override;
    QStringList GetChannels() override;
    void DoCallBack(const QString &AChannel, const QString &AData) override;
    QString NewCallBackId() override;
    void Lock() override;
    void Unlock() override;

private:
    using TChannelEvent = TMulticastEvent<const QString &, const QString &>;

    // An entry exists exactly as long as its event holds a handler. The events are shared so
    // a dispatch keeps its event alive when a handler removes the channel's last handler.
    QHash<QString, std::shared_ptr<TChannelEvent>> FChannelSubscriptions;
    // The channel names in the order their entries were made: the enumeration order.
    QStringList FChannelOrder;
    // The QObjects whose destruction removes their handlers; the connections end with FContext.
    QSet<const QObject *> FWatched;
    QObject FContext;
};

// The accessor: TCallBackManager::Instance().
std::shared_ptr<ICallBackManager> CallBackManager();
