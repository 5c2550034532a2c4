#include "Shared.CallBackManager.h"
#include "Shared.WebSocketManager.h"
#include "StandinTestSupport.h"
#include "TestCertificate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A frame as "kind method", e.g. "-> sgc@session" or "<- sgc@subscribe"; errors as "-> error -32601".
QString Summary(const TStandinFrame &AFrame)
{
    // Opened and Closed frames carry no JSON; with no subprotocol an opened frame ends in a space,
    // e.g. "opened /restapi ".
    switch (AFrame.Kind) {
    case TStandinFrameKind::Opened:
        return u"opened "_s + AFrame.Path + u' ' + AFrame.Subprotocol;
    case TStandinFrameKind::Closed:
        return u"closed"_s;
    default:
        break;
    }
    const QJsonObject frame = QJsonDocument::fromJson(AFrame.Text.toUtf8()).object();
    QString what = frame.value(u"method"_s).toString();
    // Replies carry their method inside "result", so {"result":{"method":"sgc@session"}} also
    // yields "sgc@session".
    if (what.isEmpty())
        what = frame.value(u"result"_s).toObject().value(u"method"_s).toString();
    // An error overrides any method found, e.g. code -32601 gives "error -32601".
    if (frame.contains(u"error"_s))
        what = u"error "_s + QString::number(frame.value(u"error"_s).toObject().value(u"code"_s).toInt());
    // Text that is not JSON or has none of these keys is shown as it came, e.g. "<- not JSON".
    if (what.isEmpty())
        what = AFrame.Text;
    // Kinds are seen from the server: "->" is a frame the server sent, "<-" one it received.
    return (AFrame.Kind == TStandinFrameKind::Sent ? u"-> "_s : u"<- "_s) + what;
}

QStringList Summaries(const QList<TStandinFrame> &AFrames)
{
    QStringList summaries;
    for (const TStandinFrame &frame : AFrames)
        summaries.append(Summary(frame));
    return summaries;
}

// Text that does not parse gives an empty object, so lookups yield undefined values and the
// expectation fails.
QJsonObject Json(const TStandinFrame &AFrame)
{
    return QJsonDocument::fromJson(AFrame.Text.toUtf8()).object();
}

// Collects pushes as "channel=message"; Handler pairs this object with Received, so it must stay
// alive until the test unsubscribes.
class TPushed
{
public:
    QStringList Events;
    TWebSocketCallBackProc Handler() { return {this, &TPushed::Received}; }

private:
    void Received(const QString &AChannel, const QString &AMessage) { Events.append(AChannel + u'=' + AMessage); }
};

class StandinChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TWebSocketManager::ReleaseInstance();
        TCallBackManager::ReleaseInstance();
    }
    void TearDown() override
    {
        TWebSocketManager::ReleaseInstance();
        TCallBackManager::ReleaseInstance();
    }
    static bool HasFrame(const TStandinFarmServer &AServer, const QString &ASummary)
    {
        // A frame matches only when both its direction and its method agree.
        return Summaries(AServer.Frames()).contains(ASummary);
    }
};

} // namespace

TEST_F(StandinChannelTest, TheClientsPushChannelIdentifiesItselfAndReceivesEvents)
{
    TStandinFarmServer server(QuietOptions());
    ASSERT_TRUE(server.Start());
    TPushed pushed;
    WebSocketManager()->Subscribe(u"herd"_s, pushed.Handler());
    const QString identification =
        uR"({action: "identification", data: {computername:"milkshed-1", clienttype:"CLIENT"}})"_s;
    WebSocketManager()->Connect(
        u"127.0.0.1"_s, server.Port(), u"restapi"_s, [&] { return identification; }, false);
    // The identification goes with QoS 2: recorded, released, then acknowledged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasFrame(server, u"-> sgc@acknowledgment"_s); }));

    const QList<TStandinFrame> frames = server.Frames();
    // The order is the protocol: greeting with the session, the client's subscribe to "herd" and
    // its confirmation, the identification published with QoS 2, then pubrec, pubrel and
    // acknowledgment.
    EXPECT_EQ(Summaries(frames), QStringList({u"opened /restapi esegece.com"_s, u"-> sgc@session"_s,
                                              u"<- sgc@subscribe"_s, u"-> sgc@subscribe"_s, u"<- sgc@message"_s,
                                              u"-> sgc@pubrec"_s, u"<- sgc@pubrel"_s, u"-> sgc@acknowledgment"_s}));
    EXPECT_EQ(Json(frames[2])[u"params"_s].toObject()[u"channel"_s], u"herd"_s);
    const QJsonObject message = Json(frames[4]);
    EXPECT_EQ(message[u"params"_s].toObject()[u"message"_s], identification);
    EXPECT_EQ(message[u"params"_s].toObject()[u"qos"_s], u"qosLevel2"_s);
    // The pubrec carries the id of the message it answers.
    EXPECT_EQ(Json(frames[5])[u"id"_s], message[u"id"_s]);
    // Seq rises strictly across requests and frames together, which also lets the upgrade be
    // placed before the opened frame below.
    for (qsizetype i = 1; i < frames.size(); ++i)
        EXPECT_LT(frames[i - 1].Seq, frames[i].Seq);

    const TStandinRequest upgrade = server.Requests().value(0);
    EXPECT_EQ(upgrade.Method, u"GET");
    EXPECT_EQ(upgrade.Path, u"/restapi");
    EXPECT_EQ(upgrade.Status, 101);
    EXPECT_EQ(upgrade.Header(u"Sec-WebSocket-Protocol"_s), u"esegece.com");
    EXPECT_LT(upgrade.Seq, frames[0].Seq);

    const QString session = Json(frames[1])[u"result"_s].toObject()[u"message"_s].toString();
    // Pushing only after the client has taken the server's session id as its GUID.
    EXPECT_TRUE(QTest::qWaitFor([&] { return WebSocketManager()->GetClientGuid() == session; }));
    server.Push(u"herd"_s, u"cow 1187 calved"_s);
    // Nobody subscribed to "feed", so only the herd event may arrive.
    server.Push(u"feed"_s, u"silo 2 low"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pushed.Events.isEmpty(); }));
    EXPECT_EQ(pushed.Events, QStringList{u"herd=cow 1187 calved"_s});
    WebSocketManager()->Unsubscribe(u"herd"_s, pushed.Handler());
}

TEST_F(StandinChannelTest, RefusalsAndFramesItDoesNotKnow)
{
    TStandinFarmServer server(QuietOptions());
    ASSERT_TRUE(server.Start());
    const QUrl channel(u"ws://127.0.0.1:%1/restapi"_s.arg(server.Port()));
    const auto stateAfterOpening = [](const QUrl &AUrl) {
        QWebSocket socket;
        socket.open(AUrl);
        (void)QTest::qWaitFor([&] { return socket.state() != QAbstractSocket::ConnectingState; });
        return socket.state();
    };
    // The unknown path is refused; the recorded statuses show 401 for it and 503 for the injected
    // failure.
    EXPECT_EQ(stateAfterOpening(QUrl(u"ws://127.0.0.1:%1/other"_s.arg(server.Port()))),
              QAbstractSocket::UnconnectedState);
    server.SetFailure(u"/restapi"_s, {.Status = 503, .Times = 1});
    EXPECT_EQ(stateAfterOpening(channel), QAbstractSocket::UnconnectedState);
    QList<int> statuses;
    for (const TStandinRequest &request : server.Requests())
        statuses.append(request.Status);
    EXPECT_EQ(statuses, QList<int>({401, 503}));

    // A held upgrade is handed to the websocket server once released.
    server.SetFailure(u"/restapi"_s, {.Hold = true, .Times = 1});
    QWebSocket socket;
    socket.open(channel);
    // The third request is the held upgrade; the socket stays connecting until the hold is
    // released.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 3; }));
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectingState);
    server.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    socket.sendTextMessage(u"not JSON"_s);
    socket.sendTextMessage(uR"({"jsonrpc":"2.0","method":"sgc@bogus","id":"7"})"_s);
    socket.sendBinaryMessage("abc");
    socket.sendTextMessage(
        uR"({"jsonrpc":"2.0","method":"sgc@message","params":{"message":"hi","qos":"qosLevel1"},"id":"8"})"_s);
    socket.sendTextMessage(uR"({"jsonrpc":"2.0","method":"sgc@pubrel","id":"9"})"_s);
    socket.sendTextMessage(uR"({"jsonrpc":"2.0","method":"sgc@session","id":"10"})"_s);
    // Twelve frames: opened, the greeting, the six sent frames, and replies to all but the binary
    // frame and the stray pubrel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Frames().size() >= 12; }));
    server.DropChannels();
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasFrame(server, u"closed"_s); }));

    const QList<TStandinFrame> frames = server.Frames();
    // A QoS 1 message is acknowledged at once without pubrec, and a second session request is
    // answered again.
    EXPECT_EQ(Summaries(frames),
              QStringList({u"opened /restapi "_s, u"-> sgc@session"_s, u"<- not JSON"_s, u"-> error -32700"_s,
                           u"<- sgc@bogus"_s, u"-> error -32601"_s, u"<- <binary 3 bytes>"_s, u"<- sgc@message"_s,
                           u"-> sgc@acknowledgment"_s, u"<- sgc@pubrel"_s, u"<- sgc@session"_s, u"-> sgc@session"_s,
                           u"closed"_s}));
    // The error for the unknown method echoes its request id "7".
    EXPECT_EQ(Json(frames[5])[u"id"_s], u"7"_s);
    EXPECT_EQ(Json(frames[8])[u"result"_s].toObject()[u"id"_s], u"8"_s);
    // A repeated session request returns the same session id as the greeting.
    EXPECT_EQ(Json(frames[11])[u"result"_s].toObject()[u"message"_s],
              Json(frames[1])[u"result"_s].toObject()[u"message"_s]);
}

TEST_F(StandinChannelTest, TlsCarriesTheRestPathsAndThePushChannel)
{
    const TTestCertificate certificate = MakeTestCertificate(u"Stand-in"_s, {u"localhost"_s}, {u"127.0.0.1"_s});
    TStandinOptions options = QuietOptions();
    options.Certificate = certificate.Certificate;
    options.Key = certificate.Key;
    TStandinFarmServer server(options);
    ASSERT_TRUE(server.Start());
    // Giving a certificate and key switches the server to https on the same single port.
    EXPECT_TRUE(server.ServerUrl().startsWith(u"https://127.0.0.1:"_s));

    TvmHTTPClient client;
    // The REST client accepts the invalid certificate only for this host.
    client.AcceptedInvalidSLLCertificateHosts().append(u"127.0.0.1"_s);
    const IHTTPResponse response = client.Get(server.RestUrl(u"/version"_s), AliceHeaders());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->StatusCode, 200);

    // The push channel on the same port, its certificate trusted by this socket alone.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    // The certificate is marked CA:TRUE, so it can serve as its own trust anchor; the copy is
    // changed, not the application default.
    trusting.addCaCertificate(certificate.Certificate);
    QWebSocket socket;
    socket.setSslConfiguration(trusting);
    QStringList received;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &AText) { received.append(AText); });
    socket.open(QUrl(u"wss://127.0.0.1:%1/restapi"_s.arg(server.Port())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }));
    EXPECT_TRUE(received.first().contains(u"sgc@session"_s));
    // No subprotocol was requested, so the opened frame ends in a space.
    EXPECT_EQ(Summaries(server.Frames()).value(0), u"opened /restapi "_s);
    // The upgrade is the last request and was answered with 101.
    EXPECT_EQ(server.Requests().last().Status, 101);
}
