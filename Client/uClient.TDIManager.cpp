/*
 * Resolves the tabbed-document manager from the global container and registers TTDIManager so one
 * object serves both of its interfaces.
 */
#include "uClient.TDIManager.h"

#include "Shared.ManagerContainer.h"

std::shared_ptr<ITDIManager> TDIManager()
{
    return ResolveManager<ITDIManager>();
}

void RegisterTDIManager(TContainer &AContainer)
{
    AContainer.RegisterSingleton<TTDIManager, ISharedTDIManager, ITDIManager>();
}

void InitializeTDIManager(QWidget *APanel)
{
    TDIManager()->InitializeTabs(APanel);
}
