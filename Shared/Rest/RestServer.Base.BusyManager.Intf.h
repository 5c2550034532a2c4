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
    // What the indicator's Cancel runs (its sender the indicator's window); a window shown from
    // now on has Cancel. None disables the Cancel of a window already shown: the work can no
    // longer be called off. An indicator without a Cancel ignores it.
    virtual void SetOnCancel(const TNotifyEvent &) {}
};
