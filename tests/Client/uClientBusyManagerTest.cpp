/*
 * Checks that the busy manager registered in the global container resolves to one shared instance.
 * ShowBusy sets the wait cursor and shows the busy form, and a single ForcedUnlock clears both
 * even after two shows. The container must be created, registered and built before BusyManager()
 * is called, and freed at the end.
 */
#include "RestServer.Busy.Form.h"
#include "Shared.ManagerContainer.h"
#include "uClient.BusyManager.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

TEST(ClientBusyManagerTest, RegisteredSingletonShowsHourglassAndFormUntilHidden)
{
    CreateManagerContainer();
    RegisterBusyManager(*ManagerContainer());
    ManagerContainer()->Build();
    std::shared_ptr<IBusyManager> busy = BusyManager();
    ASSERT_TRUE(busy);
    EXPECT_EQ(BusyManager(), busy);
    auto *manager = dynamic_cast<TBusyManager *>(busy.get());
    ASSERT_NE(manager, nullptr);

    busy->ShowBusy(QString(), QString(), 0, nullptr);
    busy->ShowBusy(QStringLiteral("again"), QString(), 0, nullptr);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_NE(manager->Busy().Form(), nullptr);

    // Nested shows do not count: one hide ends the indicator and the hourglass.
    manager->ForcedUnlock();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(manager->Busy().Form(), nullptr);

    // The local reference is dropped before the container is freed.
    busy.reset();
    FreeManagerContainer();
}

} // namespace
