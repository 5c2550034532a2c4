#pragma once

#include "Shared.ModuleManager.h"

#include <memory>

class TContainer;

class IModuleManager : public virtual ISharedModuleManager
{
};

// The client's module manager; the container holds one for both interfaces.
class TModuleManager : public TSharedModuleManager, public IModuleManager
{
};

// Registers TModuleManager as the one singleton behind ISharedModuleManager and IModuleManager.
void RegisterModuleManager(TContainer &AContainer);
