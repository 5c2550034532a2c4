#pragma once

// The client's menu manager, registered in the container, and its accessor.

#include "Shared.ClientMenuManager.h"

#include <memory>

class TContainer;

class IMenuManager : public virtual ISharedClientMenuManager
{
};

// The client's menu manager; the container holds one for both interfaces.
class TMenuManager : public TSharedClientMenuManager, public IMenuManager
{
protected:
    void AddActionImage(TvelMMAction *, TMenuImageList *) override {}
};

// The menu manager from the global container.
std::shared_ptr<IMenuManager> MenuManager();
// Registers TMenuManager as the one singleton behind ISharedClientMenuManager and IMenuManager.
void RegisterMenuManager(TContainer &AContainer);
