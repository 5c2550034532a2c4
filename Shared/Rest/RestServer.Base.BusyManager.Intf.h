#pragma once

// The busy indicator as requests and forms drive it.

#include "MethodPointer.h"

#include <QString>

// The busy indicator as the REST layer and the forms drive it. Main thread only.
class IBusyManager
{
public:
    virtual ~IBusyManager() = default;
    virtual void ShowBusy(const QString &AMessage1, const QString &AMessage2, int AProgressMax,
                          const TNotifyEvent &AOnCancelEvent) = 0;
    virtual void UpdateBusy(const QString &AMessage1, const QString &AMessage2, int AProgressPosition) = 0;
    virtual void HideBusy() = 0;
    virtual void SetAviFilename(const QString &AFilename) = 0;
};
