#pragma once

// The client's REST action manager, registered in the container, and its accessor.

#include "RestServer.ActionManager.h"

#include <memory>

class TContainer;

// The interface under which the client resolves its REST action manager.
class IQORRestActionManager : public virtual IRestActionManager
{
};

// The client's REST action manager: the engine as it is, registered for IQORRestActionManager.
class TQORRestActionManager : public TBaseRestActionManager, public IQORRestActionManager
{
public:
    TQORRestActionManager();
};

// The REST action manager from the global container.
std::shared_ptr<IQORRestActionManager> RestActionManager();
// Registers TQORRestActionManager as the singleton behind IQORRestActionManager.
void RegisterRestActionManager(TContainer &AContainer);
