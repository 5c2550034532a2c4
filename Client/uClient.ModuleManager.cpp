/*
 * Registers one TModuleManager as the singleton behind both module-manager interfaces.
 */
#include "uClient.ModuleManager.h"

#include "Shared.ManagerContainer.h"

void RegisterModuleManager(TContainer &AContainer)
{
    AContainer.RegisterSingleton<TModuleManager, ISharedModuleManager, IModuleManager>();
}
