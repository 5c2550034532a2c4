#include "RestActionManagerFixture.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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

// A Cancel button holds the handle of its request and may press it at any time: while the
// request waits for a connection, while the server works on it, and after it has ended.
TEST_F(RestActionManagerTest, AbortThroughTheHandleBeforeDuringAndAfterTheTransfer)
{
    // Cancelled requests leave the server's handlers waiting: the gate lives as long as they.
    auto gate = std::make_shared<TGate>();
    const std::unique_ptr<TGate, void (*)(TGate *)> openAtEnd(gate.get(), [](TGate *AGate) { AGate->Open(); });
    Server.On(u"POST"_s, u"/restapi/held"_s, [gate](const auto &) {
        gate->Wait();
        return TStandinHttpServer::Text(200, "late");
    });
    Server.On(u"POST"_s, u"/restapi/quick"_s, TStandinHttpServer::Text(200, "quick"));
    auto busy = std::make_shared<TCountingBusyManager>();
    int heard = 0;
    const auto post = [&](const QString &APath) {
        return Manager->CreateRestAction()->SetRestURI(APath)->SetBusyManager(busy)->SetContentJson(u"{}"_s)->PostASync(
            [&](const IRestResultPtr &) { ++heard; });
    };

    // During: the server holds the request; the transfer stops without waiting for it.
    TRestActionHandle during = post(u"/held"_s);
    ASSERT_TRUE(WaitFor([&] { return gate->Waiting() == 1; }));
    EXPECT_TRUE(during);
    during.Abort();
    ASSERT_TRUE(WaitFor([&] { return PoolIsIdle(); }));
    EXPECT_TRUE(during.Finished());
    EXPECT_EQ(during, nullptr);

    // Before: nine more fill the pool, the tenth waits in the queue and leaves it unsent.
    QList<TRestActionHandle> held;
    for (int i = 0; i < 9; ++i)
        held.append(post(u"/held"_s));
    TRestActionHandle before = post(u"/quick"_s);
    ASSERT_TRUE(WaitFor([&] { return gate->Waiting() == 1 + 9; }));
    EXPECT_EQ(Manager->QueuedActionCount(), 1);
    before.Abort();
    EXPECT_TRUE(before.Finished());
    EXPECT_EQ(Manager->QueuedActionCount(), 0);
    for (const TRestActionHandle &handle : held)
        handle.Abort();
    ASSERT_TRUE(WaitFor([&] { return PoolIsIdle(); }));

    // After: the request ended by itself; the handle reads finished and Abort does nothing.
    TRestActionHandle after = post(u"/quick"_s);
    ASSERT_TRUE(WaitFor([&] { return heard == 1 && PoolIsIdle(); }));
    EXPECT_TRUE(after.Finished());
    after.Abort();

    EXPECT_EQ(heard, 1) << "only the request nobody cancelled was heard";
    EXPECT_TRUE(ServerErrors.isEmpty());
    EXPECT_EQ(busy->Hides, 12);
    EXPECT_EQ(busy.use_count(), 1);
    const auto requests = Server.Requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto &r) { return r.Path.endsWith(u"quick"); }),
              1)
        << "the request cancelled while waiting never reached the server";
}

} // namespace
