/*
 * Gives the abstract busy manager a forced unlock that just hides the indicator.
 */
#include "RestServer.Base.BusyManager.h"

TBaseBusyManager::TBaseBusyManager() = default;

TBaseBusyManager::~TBaseBusyManager() = default;

void TBaseBusyManager::ForcedUnlock()
{
    // Virtual, so the subclass's own HideBusy ends the indicator.
    HideBusy();
}
