#pragma once

#include "Shared.TDIManager.h"

#include <memory>

class QWidget;
class TContainer;

class ITDIManager : public virtual ISharedTDIManager
{
};

// The client's tabbed-document manager; the container holds one for both interfaces.
class TTDIManager : public TSharedTDIManager, public ITDIManager
{
};

// The tabbed-document manager from the global container.
std::shared_ptr<ITDIManager> TDIManager();
// Registers TTDIManager as the one singleton behind ISharedTDIManager and ITDIManager.
void RegisterTDIManager(TContainer &AContainer);
// Builds the manager's tab control on the panel (the main window's page panel).
void InitializeTDIManager(QWidget *APanel);
