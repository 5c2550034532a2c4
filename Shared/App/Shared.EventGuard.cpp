#include "Shared.EventGuard.h"

#include "Shared.Dialogs.h"
#include "SysUtils.h"

void ShowCurrentException()
{
    const QString message = ExceptionMessage(std::current_exception());
    try {
        ShowExceptionMessage(message);
    } catch (...) {
        // The error box itself failed: there is nobody left to tell.
        qWarning("%s", qUtf8Printable(message));
    }
}
