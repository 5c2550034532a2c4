/*
 * Wraps a TBusy window with the application's wait cursor. ShowBusy sets the override cursor
 * unless it is already set, HideBusy restores it, and every other call passes straight to the
 * window. The container resolves the class as the IBusyManager singleton.
 */
#include "uClient.BusyManager.h"

#include "RestServer.Busy.Form.h"
#include "Shared.ManagerContainer.h"

#include <QGuiApplication>

TQORBusyManager::TQORBusyManager() : FvelBusy(std::make_unique<TBusy>()) {}

TQORBusyManager::~TQORBusyManager()
{
    // A manager destroyed while showing still restores the cursor it set and closes the window.
    HideBusy();
}

void TQORBusyManager::ShowBusy(const QString &AMessage1, const QString &AMessage2, int AProgressMax,
                               const TNotifyEvent &AOnCancelEvent)
{
    if (!FCursorSet) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        FCursorSet = true;
    }
    FvelBusy->ShowBusy(AMessage1, AMessage2, AProgressMax, AOnCancelEvent);
}

void TQORBusyManager::UpdateBusy(const QString &AMessage1, const QString &AMessage2, int AProgressPosition)
{
    FvelBusy->UpdateBusy(AMessage1, AMessage2, AProgressPosition);
}

void TQORBusyManager::HideBusy()
{
    if (FCursorSet) {
        // Only one override was pushed however many shows came before, so exactly one restore
        // balances it.
        QGuiApplication::restoreOverrideCursor();
        FCursorSet = false;
    }
    FvelBusy->HideBusy();
}

void TQORBusyManager::SetAviFilename(const QString &AFilename)
{
    FvelBusy->SetAviFilename(AFilename);
}

void TQORBusyManager::SetOnCancel(const TNotifyEvent &AOnCancel)
{
    // The window names its cancel handler OnAbort, and this sets it between shows.
    FvelBusy->SetOnAbort(AOnCancel);
}

std::shared_ptr<IBusyManager> BusyManager()
{
    return ResolveManager<IBusyManager>();
}

void RegisterBusyManager(TContainer &AContainer)
{
    AContainer.RegisterSingleton<TBusyManager, IBusyManager>();
}
