#pragma once

// The abstract base of busy managers.

#include "RestServer.Base.BusyManager.Intf.h"

// The abstract busy manager: the four operations are left to the subclass.
class TBaseBusyManager : public IBusyManager
{
public:
    TBaseBusyManager();
    ~TBaseBusyManager() override;

    // Ends the indicator whatever showed it.
    void ForcedUnlock();
};
