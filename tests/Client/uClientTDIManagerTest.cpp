/*
 * Builds the client's manager container with the menu, TDI and module managers registered. It then
 * checks that each manager's client and shared interfaces resolve to the same object, and that
 * initialising the TDI manager puts an empty tab control on the given panel. Registration must
 * come before Build, and the container is freed at the end so later tests can create their own.
 */
#include "Shared.ManagerContainer.h"
#include "Shared.TDITabControl.h"
#include "uClient.MenuManager.h"
#include "uClient.ModuleManager.h"
#include "uClient.TDIManager.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// The client's registrations: one instance behind both interfaces of each manager, and the tabs
// built on the main window's page panel.
TEST(ClientTDIManagerTest, EachManagerIsOneSingletonBehindBothInterfacesAndTheTabsGoOnThePanel)
{
    CreateManagerContainer();
    RegisterMenuManager(*ManagerContainer());
    RegisterTDIManager(*ManagerContainer());
    RegisterModuleManager(*ManagerContainer());
    ManagerContainer()->Build();

    const std::shared_ptr<ITDIManager> tdi = TDIManager();
    // The cast to the shared interface lets the two pointers be compared as one object, since
    // different base subobjects may sit at different addresses.
    EXPECT_EQ(static_cast<ISharedTDIManager *>(tdi.get()), ResolveManager<ISharedTDIManager>().get());
    const std::shared_ptr<IModuleManager> modules = ResolveManager<IModuleManager>();
    EXPECT_EQ(static_cast<ISharedModuleManager *>(modules.get()), ResolveManager<ISharedModuleManager>().get());

    auto panel = std::make_unique<QWidget>();
    InitializeTDIManager(panel.get());
    ASSERT_NE(tdi->GetTabControl(), nullptr);
    EXPECT_EQ(tdi->GetTabControl()->parentWidget(), panel.get());
    EXPECT_EQ(tdi->GetTabCount(), 0);
    EXPECT_EQ(tdi->GetActiveForm(), nullptr);

    FreeManagerContainer();
}
