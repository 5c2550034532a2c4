#pragma once

// The client's busy indicator: hourglass cursor and busy window, registered in the container.

#include "RestServer.Base.BusyManager.h"

#include <memory>

class TBusy;
class TContainer;

// The client's busy manager: the hourglass cursor plus the busy form. Main thread only.
class TQORBusyManager : public TBaseBusyManager
{
public:
    TQORBusyManager();
    ~TQORBusyManager() override;

    void ShowBusy(const QString &AMessage1, const QString &AMessage2, int AProgressMax,
                  const TNotifyEvent &AOnCancelEvent) override;
    void UpdateBusy(const QString &AMessage1, const QString &AMessage2, int AProgressPosition) override;
    void HideBusy() override;
    void SetAviFilename(const QString &AFilename) override;
    void SetOnCancel(const TNotifyEvent &AOnCancel) override;

    TBusy &Busy() const { return *FvelBusy; }

private:
    std::unique_ptr<TBusy> FvelBusy;
    // The hourglass is one setting, not a stack: nested shows keep one override.
    bool FCursorSet = false;
};

// The class registered in the manager container.
class TBusyManager : public TQORBusyManager
{
};

// The busy indicator from the global container.
std::shared_ptr<IBusyManager> BusyManager();
// Registers TBusyManager as the singleton behind IBusyManager.
void RegisterBusyManager(TContainer &AContainer);
