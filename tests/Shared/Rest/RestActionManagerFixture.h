#pragma once

#include "DataClassRegistration.h"
#include "RestServer.ActionManager.h"
#include "StandinHttpServer.h"

#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Counts what the REST layer does with a busy indicator.
class TCountingBusyManager : public IBusyManager
{
public:
    void ShowBusy(const QString &, const QString &, int, const TNotifyEvent &) override { ++Shows; }
    void UpdateBusy(const QString &AMessage1, const QString &, int) override
    {
        ++Updates;
        LastUpdate = AMessage1;
    }
    void HideBusy() override { ++Hides; }
    void SetAviFilename(const QString &) override {}
    int Shows = 0;
    int Updates = 0;
    int Hides = 0;
    QString LastUpdate;
};

// Holds handlers on the server's threads until the test opens it.
class TGate
{
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        ++FWaiting;
        // Waits at most 30 seconds, so a gate that is never opened cannot hang a handler thread.
        // FWaiting is never lowered, so it counts every arrival, not just the handlers still
        // waiting.
        FSignal.wait_for(lock, std::chrono::seconds(30), [this] { return FOpen; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FOpen = true;
        FSignal.notify_all();
    }
    int Waiting()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FWaiting;
    }
    // Opening on destruction frees handlers still parked when a test leaves early, for example
    // after a failed ASSERT.
    ~TGate() { Open(); }

private:
    std::mutex FMutex;
    std::condition_variable FSignal;
    bool FOpen = false;
    int FWaiting = 0;
};

inline int ClosedPort()
{
    QTcpServer server;
    // The listener closes as the function returns, leaving a port with nothing listening, so
    // requests sent to it fail in the transport.
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// The action manager pointed at an in-process stand-in server, with its error procedures
// recorded; shared by the suites of the action manager.
class RestActionManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterDataClasses(); }

    void SetUp() override
    {
        Manager = std::make_unique<TBaseRestActionManager>();
        Point(*Manager, Server.Port());
        Manager->SetUsername(QStringLiteral("farmer"));
        Manager->SetPassword(QStringLiteral("milk"));
        Manager->SetServerErrorProc([this](int AStatus, const QString &AContent) {
            ServerErrors.append(AStatus);
            LastServerErrorContent = AContent;
        });
        Manager->SetServerExceptionProc([this](const QString &AMessage, const QString &ABugReport) {
            ServerExceptions.append(AMessage + u'|' + ABugReport);
        });
    }

    static void Point(TBaseRestActionManager &AManager, int APort, const QString &AProto = QStringLiteral("http://"))
    {
        AManager.SetProto(AProto);
        AManager.SetServer(QStringLiteral("127.0.0.1"));
        AManager.SetPort(APort);
        AManager.SetRestRootURI(QStringLiteral("/restapi"));
    }

    // Pumps the event loop until the predicate holds; false after the guard time.
    static bool WaitFor(const std::function<bool()> &APredicate) { return QTest::qWaitFor(APredicate, 30000); }

    bool PoolIsIdle() const
    {
        // Idle means every connection is free, nothing is queued and no transfer is tracked, which
        // shows that each action gave its connection back.
        return Manager->FreeConnectionCount() == TBaseRestActionManager::ConnectionCount &&
               Manager->QueuedActionCount() == 0 && Manager->TrackedConnectionCount() == 0;
    }

    TStandinHttpServer Server;
    std::unique_ptr<TBaseRestActionManager> Manager;
    QList<int> ServerErrors;
    QString LastServerErrorContent;
    QStringList ServerExceptions;
};
