#include "RestActionManagerFixture.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A form that waits for its replies and is closed while they are under way: none of its
// procedures runs, yet every request ends (indicator hidden, connection back, queue moving).
TEST_F(RestActionManagerTest, ACallerDestroyedInFlightHearsNothingAndTheQueueMovesOn)
{
    TGate gate;
    Server.On(u"GET"_s, u"/restapi/slow"_s, [&gate](const auto &) {
        gate.Wait();
        return TStandinHttpServer::Text(500, "too late");
    });
    Server.On(u"GET"_s, u"/restapi/next"_s, TStandinHttpServer::Text(200, "next"));
    auto busy = std::make_shared<TCountingBusyManager>();
    auto dialog = std::make_unique<QObject>();
    int heard = 0;
    // Nine fill the pool; the tenth, of someone else, waits in the queue behind them.
    for (int i = 0; i < 9; ++i)
        Manager->CreateRestAction()
            ->SetRestURI(u"/slow"_s)
            ->SetCaller(dialog.get())
            ->SetBusyManager(busy)
            ->SetProgressProc([&](qint64, qint64) { ++heard; })
            ->GetASync([&](const IRestResultPtr &) { ++heard; });
    QList<IRestResultPtr> next;
    Manager->CreateRestAction()->SetRestURI(u"/next"_s)->GetASync([&](const IRestResultPtr &AResult) {
        next.append(AResult);
    });
    ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == 9; }));
    EXPECT_EQ(Manager->QueuedActionCount(), 1);

    dialog.reset();
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return next.size() == 1 && PoolIsIdle(); }));
    EXPECT_EQ(next[0]->GetContent(), u"next"_s);
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(ServerErrors.isEmpty()) << "a gone caller's failure is nobody's to report";
    EXPECT_EQ(busy->Hides, 9);
    EXPECT_EQ(busy.use_count(), 1);
}

// A caller that lives hears everything, and one given as none behaves as if never named.
TEST_F(RestActionManagerTest, ALivingOrNoCallerHearsItsResult)
{
    Server.On(u"GET"_s, u"/restapi/x"_s, TStandinHttpServer::Text(404, "none"));
    QObject dialog;
    int heard = 0;
    Manager->CreateRestAction()->SetRestURI(u"/x"_s)->SetCaller(&dialog)->GetASync(
        [&](const IRestResultPtr &) { ++heard; });
    Manager->CreateRestAction()->SetRestURI(u"/x"_s)->SetCaller(nullptr)->GetASync(
        [&](const IRestResultPtr &) { ++heard; });
    ASSERT_TRUE(WaitFor([&] { return heard == 2 && PoolIsIdle(); }));
    EXPECT_EQ(ServerErrors, (QList<int>{404, 404}));
}

} // namespace
