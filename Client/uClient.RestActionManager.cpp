/*
 * Gives the client's REST action manager its own interface, resolves it from the global container
 * and registers it as a singleton.
 */
#include "uClient.RestActionManager.h"

#include "Shared.ManagerContainer.h"

TQORRestActionManager::TQORRestActionManager() : TBaseRestActionManager() {}

std::shared_ptr<IQORRestActionManager> RestActionManager()
{
    return ResolveManager<IQORRestActionManager>();
}

void RegisterRestActionManager(TContainer &AContainer)
{
    AContainer.RegisterSingleton<TQORRestActionManager, IQORRestActionManager>();
}
