/*
 * Fills the global container with every client manager and then builds it.
 */
#include "uClient.RegisterManagers.h"

#include "Shared.ManagerContainer.h"
#include "uClient.BusyManager.h"
#include "uClient.MenuManager.h"
#include "uClient.ModuleManager.h"
#include "uClient.RestActionManager.h"
#include "uClient.RightsManager.h"
#include "uClient.StyleManager.h"
#include "uClient.TDIManager.h"

void RegisterManagers()
{
    TContainer &container = *ManagerContainer();
    // The rights manager's constructor loads its group through RestActionManager(), so that
    // manager must be in this same container.
    RegisterRightsManager(container);
    RegisterMenuManager(container);
    RegisterTDIManager(container);
    RegisterModuleManager(container);
    RegisterBusyManager(container);
    RegisterRestActionManager(container);
    RegisterStyleManager(container);
    container.Build();
}
