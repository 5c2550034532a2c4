#include "Shared.EventGuard.h"

#include "Shared.Dialogs.h"
#include "SysUtils.h"

QString ExceptionMessage(std::exception_ptr AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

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
