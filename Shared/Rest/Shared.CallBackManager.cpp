#include "Shared.CallBackManager.h"

#include "uString.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <atomic>

namespace {

// The unit lock: it guards the registry's dictionary and the creation of the singleton,
// and lives for the whole process, so it outlives the singleton's last use.
QRecursiveMutex &UnitLock()
{
    static QRecursiveMutex lock;
    return lock;
}

std::atomic<std::shared_ptr<ICallBackManager>> GInstance;

} // namespace

TCallBackManager::~TCallBackManager()
{
    for (const auto &event : std::as_const(FChannelSubscriptions))
        event->Clear();
}

std::shared_ptr<ICallBackManager> TCallBackManager::Instance()
{
    std::shared_ptr<ICallBackManager> instance = GInstance.load();
    if (instance)
        return instance;
    QMutexLocker locker(&UnitLock());
    instance = GInstance.load();
    if (!instance) {
        instance = std::make_shared<TCallBackManager>();
        GInstance.store(instance);
    }
    return instance;
}

void TCallBackManager::ReleaseInstance()
{
    std::shared_ptr<ICallBackManager> released;
    {
        QMutexLocker locker(&UnitLock());
        released = GInstance.exchange(nullptr);
    }
    // The registry is freed here, outside the lock, unless someone still holds it.
}

void TCallBackManager::RegisterCallBack(const QString &AChannel, const TWebSocketCallBackProc &AHandler)
{
    if (AChannel.isEmpty())
        return;
    QMutexLocker locker(&UnitLock());
    if (QObject *receiver = AHandler.Receiver(); receiver && !FWatched.contains(receiver)) {
        FWatched.insert(receiver);
        // Direct: the handlers go before the object's memory can be reused.
        QObject::connect(
            receiver, &QObject::destroyed, &FContext,
            [this, receiver] {
                QMutexLocker guard(&UnitLock());
                FWatched.remove(receiver);
                UnregisterObject(receiver);
            },
            Qt::DirectConnection);
    }
    auto it = FChannelSubscriptions.find(AChannel);
    if (it != FChannelSubscriptions.end()) {
        (*it)->Add(AHandler);
        return;
    }
    auto event = std::make_shared<TChannelEvent>();
    event->Add(AHandler);
    // An unset handler makes no entry: a channel exists only while it has a handler.
    if (!event->CanInvoke())
        return;
    FChannelSubscriptions.insert(AChannel, event);
    FChannelOrder.append(AChannel);
}

void TCallBackManager::UnregisterCallBack(const QString &AChannel, const TWebSocketCallBackProc &AHandler)
{
    if (AChannel.isEmpty())
        return;
    QMutexLocker locker(&UnitLock());
    auto it = FChannelSubscriptions.find(AChannel);
    if (it == FChannelSubscriptions.end())
        return;
    (*it)->Remove(AHandler);
    if (!(*it)->CanInvoke()) {
        (*it)->Clear();
        FChannelSubscriptions.erase(it);
        FChannelOrder.removeOne(AChannel);
    }
}

void TCallBackManager::UnregisterObject(const void *AObject)
{
    QMutexLocker locker(&UnitLock());
    for (auto it = FChannelSubscriptions.begin(); it != FChannelSubscriptions.end();) {
        (*it)->RemoveObject(AObject);
        if ((*it)->CanInvoke()) {
            ++it;
            continue;
        }
        FChannelOrder.removeOne(it.key());
        it = FChannelSubscriptions.erase(it);
    }
}

bool TCallBackManager::HasChannel(const QString &AChannel)
{
    if (AChannel.isEmpty())
        return false;
    QMutexLocker locker(&UnitLock());
    return FChannelSubscriptions.contains(AChannel);
}

QStringList TCallBackManager::GetChannels()
{
    QMutexLocker locker(&UnitLock());
    QStringList channels = FChannelOrder;
    // Force the copy now, while the lock is held.
    channels.detach();
    return channels;
}

void TCallBackManager::DoCallBack(const QString &AChannel, const QString &AData)
{
    QMutexLocker locker(&UnitLock());
    const std::shared_ptr<TChannelEvent> event = FChannelSubscriptions.value(AChannel);
    if (event && event->CanInvoke())
        event->Invoke(AChannel, AData);
}

QString TCallBackManager::NewCallBackId()
{
    return CreateGuidText();
}

void TCallBackManager::Lock()
{
    UnitLock().lock();
}

void TCallBackManager::Unlock()
{
    UnitLock().unlock();
}

std::shared_ptr<ICallBackManager> CallBackManager()
{
    return TCallBackManager::Instance();
}
