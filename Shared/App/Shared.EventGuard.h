#pragma once

// ExceptionMessage, the text the error box shows, lives in the base layer.
#include "SysUtils.h"

#include <QString>

#include <exception>

// Shows the current exception's message in the standard error box (Shared.Dialogs).
void ShowCurrentException();

// Runs the work of an event handler (slot, timer, queued call, callback) so that no exception
// crosses the event loop: one that escapes is shown in the standard error box. False then.
template <class TWork> bool RunGuarded(TWork &&AWork)
{
    try {
        AWork();
        return true;
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}
