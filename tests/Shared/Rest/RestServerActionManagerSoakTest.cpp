#include "RestActionManagerFixture.h"

#include <QUrlQuery>

#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int RequestCount = 1000;

// One request in five meets a fault, the five kinds in turn.
enum TFault { fNone, fResetBeforeReply, fResetMidBody, fTruncatedGzip, fNonJson500, fStall };

TFault FaultOf(int AId)
{
    return AId % 5 != 0 ? fNone : TFault(1 + AId / 5 % 5);
}

TStandinHttpServer::TReply ReplyTo(const TStandinHttpServer::TRecordedRequest &ARequest)
{
    const int id = QUrlQuery(ARequest.Query).queryItemValue(u"id"_s).toInt();
    const QByteArray json = "{\"Id\":" + QByteArray::number(id) + ",\"Padding\":\"" + QByteArray(2000, 'p') + "\"}";
    auto reply = TStandinHttpServer::Json(200, json);
    switch (FaultOf(id)) {
    case fNone:
        if (id % 3 == 0) {
            reply.Headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
            reply.Body = TStandinHttpServer::Gzip(json);
        }
        break;
    case fResetBeforeReply:
        reply.ResetConnection = true;
        break;
    case fResetMidBody:
        reply.DropConnection = true;
        break;
    case fTruncatedGzip:
        reply.Headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
        reply.Body = TStandinHttpServer::Gzip(json).left(40);
        break;
    case fNonJson500:
        reply = TStandinHttpServer::Text(500, "<html>Internal error</html>");
        break;
    case fStall:
        // Longer than the lowered time-out below.
        reply.DelayMs = 3000;
        break;
    }
    return reply;
}

} // namespace

class RestActionManagerSoakTest : public RestActionManagerTest
{
};

// A thousand queued GETs and POSTs, one in five meeting a fault (a reset before the reply or in
// the middle of the body, a truncated gzip body, a 500 that is not JSON, a stall beyond the
// time-out): every request gets exactly one result, its own, a failure reaches the error
// handling once, the busy indicator is hidden once per request, every connection comes back,
// and no request body reaches the server twice.
TEST_F(RestActionManagerSoakTest, EveryRequestEndsOnceUnderFaults)
{
    Server.On(u"GET"_s, u"/restapi/soak"_s, ReplyTo);
    Server.On(u"POST"_s, u"/restapi/soak"_s, ReplyTo);
    Manager->SetResponseTimeout(1000);
    auto busy = std::make_shared<TCountingBusyManager>();
    std::map<int, int> results;
    int failures = 0, wrongContent = 0;
    for (int id = 0; id < RequestCount; ++id) {
        TRestAction *action =
            Manager->CreateRestAction()
                ->SetRestURI(u"/soak"_s)
                ->SetQueryParams([id](IQueryParams &AParams) { AParams.Add(u"id"_s, QString::number(id)); })
                ->SetBusyManager(busy);
        const auto done = [&, id](const IRestResultPtr &AResult) {
            ++results[id];
            if (!AResult->GetSuccessful()) {
                ++failures;
                wrongContent += FaultOf(id) == fNone;
            } else if (FaultOf(id) != fNone || !AResult->GetContent().startsWith(u"{\"Id\":%1,"_s.arg(id))) {
                ++wrongContent;
            }
        };
        if (id % 2 == 0)
            action->GetASync(done);
        else
            action->SetContentJson(u"{\"Body\":%1}"_s.arg(id))->PostASync(done);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(results.size()) == RequestCount && PoolIsIdle(); }, 50000))
        << results.size() << " requests ended";

    EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](const auto &AEntry) { return AEntry.second == 1; }));
    EXPECT_EQ(wrongContent, 0);
    EXPECT_EQ(failures, RequestCount / 5);
    EXPECT_EQ(ServerErrors.size(), failures);
    EXPECT_EQ(busy->Shows, RequestCount);
    EXPECT_EQ(busy->Hides, RequestCount);
    EXPECT_EQ(Manager->FreeConnectionCount(), TBaseRestActionManager::ConnectionCount);
    std::map<QByteArray, int> bodies;
    for (const auto &request : Server.Requests())
        if (request.Method == u"POST"_s)
            ++bodies[request.Body];
    EXPECT_EQ(int(bodies.size()), RequestCount / 2);
    EXPECT_TRUE(std::all_of(bodies.begin(), bodies.end(), [](const auto &AEntry) { return AEntry.second == 1; }));
}
