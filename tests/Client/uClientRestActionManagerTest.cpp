/*
 * Checks that the REST action manager resolves from the global container as one shared
 * TQORRestActionManager. It starts with basic authentication and no accepted certificate hosts,
 * and it is released once the container is freed.
 */
#include "Shared.ManagerContainer.h"
#include "uClient.RestActionManager.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientRestActionManagerTest, RegisteredSingletonWithClientDefaults)
{
    CreateManagerContainer();
    RegisterRestActionManager(*ManagerContainer());
    ManagerContainer()->Build();
    std::shared_ptr<IQORRestActionManager> manager = RestActionManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(RestActionManager(), manager);
    EXPECT_NE(dynamic_cast<TQORRestActionManager *>(manager.get()), nullptr);
    EXPECT_EQ(manager->GetAuthenticationMode(), amBasic);
    EXPECT_TRUE(manager->GetAcceptedInvalidSLLCertificateHosts().isEmpty());

    std::weak_ptr<IQORRestActionManager> alive = manager;
    manager.reset();
    FreeManagerContainer();
    // The weak pointer expires only after both the local reference and the container's have gone,
    // which shows the container held the only other owner.
    EXPECT_TRUE(alive.expired());
}

} // namespace
