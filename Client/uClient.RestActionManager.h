#pragma once

#include "RestServer.ActionManager.h"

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
