/*
 * Keeps the user's group, fetched by a blocking GET of "/group", and answers right and capability
 * checks from it. It reloads once the last load is older than RefreshIntervalMs. FCriticalSection
 * guards the group and the load time. HasRight and HasCapability hold it while RefreshWhenStale
 * may call LoadGroup, which locks it again, so the code relies on a mutex the same thread may
 * re-lock.
 */
#include "uClient.RightsManager.h"

#include "Shared.ManagerContainer.h"
#include "uClient.RestActionManager.h"
#include "uRestObjects.Group.h"
#include "uSO.h"

#include <QMutexLocker>

#include <algorithm>

TRightsManager::TRightsManager() : TRightsManager(&QDateTime::currentDateTime) {}

// The clock comes from outside, and the default reads the current date-time. The group is loaded
// at once, so construction waits on the server. A failed reply keeps the default group.
TRightsManager::TRightsManager(TClock AClock) : FGroup(std::make_unique<TQORGroup>()), FClock(std::move(AClock))
{
    LoadGroup();
}

TRightsManager::~TRightsManager() = default;

void TRightsManager::LoadGroup()
{
    QMutexLocker Lock(&FCriticalSection);
    // Stamped before the request, so a failed or empty load also waits a full interval before the
    // next try.
    FLastUpdate = FClock();
    IRestResultPtr Result;
    RestActionManager()->CreateRestAction()->SetRestURI(QStringLiteral("/group"))->Get(Result);
    // A missing or unsuccessful result leaves the current group in place.
    if (!Result || !Result->GetSuccessful())
        return;
    // A reply that reads as no group (empty, "null", not JSON) keeps the group we have.
    std::unique_ptr<TQORGroup> Group = Deserialize::FromJSon<TQORGroup>(Result->GetContent());
    if (Group)
        FGroup = std::move(Group);
}

void TRightsManager::RefreshWhenStale()
{
    // Reloads only once the clock has passed the last load plus the interval; at exactly that time
    // it keeps the group.
    if (FLastUpdate.addMSecs(RefreshIntervalMs) < FClock())
        LoadGroup();
}

bool TRightsManager::HasRight(quint8 ACode)
{
    QMutexLocker Lock(&FCriticalSection);
    RefreshWhenStale();
    // The one-byte code is widened to match the stored 32-bit codes.
    return FGroup->Rights().contains(qint32(ACode));
}

bool TRightsManager::HasCapability(quint8 ACode)
{
    QMutexLocker Lock(&FCriticalSection);
    RefreshWhenStale();
    return FGroup->Capabilities().contains(qint32(ACode));
}

QString TRightsManager::GroupName()
{
    return GetGroupName();
}

QString TRightsManager::GetGroupName()
{
    QMutexLocker Lock(&FCriticalSection);
    // A group with no rights reports no name, even when the server sent one.
    if (FGroup->Rights().isEmpty())
        return QString();
    return FGroup->Name().HasValue() ? FGroup->Name().Value() : QString();
}

std::shared_ptr<IRightsManager> RightsManager()
{
    return ResolveManager<IRightsManager>();
}

void RegisterRightsManager(TContainer &AContainer)
{
    AContainer.RegisterSingleton<TRightsManager, IRightsManager>();
}
