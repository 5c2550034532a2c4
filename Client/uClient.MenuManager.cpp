/*
 * Resolves the client's menu manager from the global container and registers one TMenuManager
 * behind both interfaces.
 */
#include "uClient.MenuManager.h"

#include "Shared.ManagerContainer.h"

std::shared_ptr<IMenuManager> MenuManager()
{
    return ResolveManager<IMenuManager>();
}

void RegisterMenuManager(TContainer &AContainer)
{
    AContainer.RegisterSingleton<TMenuManager, ISharedClientMenuManager, IMenuManager>();
}
