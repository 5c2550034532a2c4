/*
 * Runs the TWebSocketManager singleton against a TStandinChannelServer started for each test, and
 * checks what reaches the server and what reaches the handlers. Subscriptions pass through the
 * manager into TCallBackManager, and a subscribe or unsubscribe frame goes out only when a channel
 * gains its first handler or loses its last. On connect the manager sends the subscriptions, then
 * the identification, then fires the connect events ahead of the Connected signal. SendData text
 * travels base64-encoded in sgc@message frames, server events reach handlers by exact channel
 * name, and a session message sets the client GUID.
 */
#include "Shared.WebSocketManager.h"

#include "LogCapture.h"
#include "StandinChannelServer.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>

using namespace Qt::StringLiterals;

// Readable texts in failure messages (found by argument-dependent lookup).
static void PrintTo(const QString &AText, std::ostream *AStream)
{
    *AStream << '"' << AText.toStdString() << '"';
}

namespace {

// The same braceless uppercase GUID form the callback ids use; frame ids are checked against it.
const QRegularExpression KGuid(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);

// Channel handlers and connection events that write what they see into one journal.
class TListener
{
public:
    // Connect and disconnect handlers ignore the sender and log only the event's name.
    explicit TListener(QString AName, QStringList &AJournal) : FName(std::move(AName)), FJournal(AJournal) {}

    void OnFirst(const QString &AChannel, const QString &AData) { Note(u"first:"_s + AChannel + u'=' + AData); }
    void OnSecond(const QString &AChannel, const QString &AData) { Note(u"second:"_s + AChannel + u'=' + AData); }
    void OnConnect(QObject *) { Note(u"connect"_s); }
    void OnDisconnect(QObject *) { Note(u"disconnect"_s); }

    TWebSocketCallBackProc First() { return {this, &TListener::OnFirst}; }
    TWebSocketCallBackProc Second() { return {this, &TListener::OnSecond}; }
    IWebSocketManager::TNotifyEvent Connected() { return {this, &TListener::OnConnect}; }
    IWebSocketManager::TNotifyEvent Disconnected() { return {this, &TListener::OnDisconnect}; }

private:
    void Note(const QString &AText) { FJournal << FName + u'.' + AText; }

    QString FName;
    QStringList &FJournal;
};

class WebSocketManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both singletons are released so that no connection or subscription from an earlier test
        // remains, and a server that cannot start stops the test.
        TWebSocketManager::ReleaseInstance();
        TCallBackManager::ReleaseInstance();
        ASSERT_TRUE(Server.Start());
    }

    void TearDown() override
    {
        TWebSocketManager::ReleaseInstance();
        TCallBackManager::ReleaseInstance();
    }

    void ConnectToServer(const QString &AParameters = u"restapi"_s)
    {
        // The provider returns the fixture's Identification, which the server receives verbatim as
        // the first sgc@message after the subscriptions.
        WebSocketManager()->Connect(
            u"127.0.0.1"_s, Server.Port(), AParameters, [this] { return Identification; }, false);
    }

    bool WaitFor(const std::function<bool()> &ACondition, int ATimeoutMs = 10000)
    {
        return TStandinChannelServer::WaitFor(ACondition, ATimeoutMs);
    }

    // Everything the client sent before this call has reached the server once this returns.
    void Flush()
    {
        // Messages arrive base64-encoded, so the marker is matched in that form; the counter gives
        // each flush its own marker, so an earlier one cannot satisfy the wait.
        const QString marker = u"flush-"_s + QString::number(++FFlushes);
        const QString encoded = QString::fromLatin1(marker.toUtf8().toBase64());
        WebSocketManager()->SendData(marker);
        ASSERT_TRUE(WaitFor([&] {
            for (const TChannelFrame &frame : Server.Frames())
                if (frame.Message == encoded)
                    return true;
            return false;
        }));
    }

    // The frames the server received, as "method channel/message", without flush markers.
    QStringList Sequence(int AConnection) const
    {
        QStringList sequence;
        for (const TChannelFrame &frame : Server.Frames()) {
            // Decoding serves only to recognise flush markers; sgc@message frames are listed as
            // received, so the identification appears as plain text and SendData text in base64.
            const QString decoded = QString::fromUtf8(QByteArray::fromBase64(frame.Message.toLatin1()));
            if (frame.Connection != AConnection || decoded.startsWith(u"flush-"_s))
                continue;
            sequence << frame.Method + u' ' + (frame.Method == u"sgc@message" ? frame.Message : frame.Channel);
        }
        return sequence;
    }

    TStandinChannelServer Server;
    QString Identification = u"{\"Client\":\"Stal \u00e9\u00e9n \\\"A\\\"\"}"_s;
    QStringList Journal;
    TListener A{u"a"_s, Journal};
    TListener B{u"b"_s, Journal};

private:
    int FFlushes = 0;
};

TEST_F(WebSocketManagerTest, OpensTheRestapiTargetWithTheChannelSubprotocol)
{
    // With or without a leading slash, the request path is /restapi; waiting for no open
    // connections keeps the next pass's count clear of this one.
    for (const QString &parameters : {u"restapi"_s, u"/restapi"_s}) {
        SCOPED_TRACE(parameters.toStdString());
        const int before = Server.ConnectionsAccepted();
        ConnectToServer(parameters);
        ASSERT_TRUE(WaitFor([&] { return Server.ConnectionsAccepted() == before + 1; }));
        EXPECT_EQ(Server.RequestPaths().last(), u"/restapi"_s);
        // The manager asks for this subprotocol in the handshake.
        EXPECT_EQ(Server.Subprotocols().last(), u"esegece.com"_s);
        WebSocketManager()->Disconnect();
        ASSERT_TRUE(WaitFor([&] { return Server.OpenConnections() == 0; }));
    }
}

TEST_F(WebSocketManagerTest, SubscribeAndUnsubscribeReachTheServerOncePerChannel)
{
    ConnectToServer();
    // The GUID comes from the server's session message, so a non-empty one shows that the
    // connection is open before subscribing.
    ASSERT_TRUE(WaitFor([] { return !WebSocketManager()->GetClientGuid().isEmpty(); }));
    auto manager = WebSocketManager();
    manager->Subscribe(u"Milk"_s, A.First());
    manager->Subscribe(u"Milk"_s, B.First());
    // B on Milk adds a handler but no frame, milk differs by case and gets its own frame, and the
    // empty channel is ignored: two frames in all.
    manager->Subscribe(u"milk"_s, A.First());
    manager->Subscribe(QString(), A.First());
    Flush();
    const QList<TChannelFrame> subscribes = Server.FramesOf(u"sgc@subscribe"_s);
    ASSERT_EQ(subscribes.size(), 2);
    EXPECT_EQ(subscribes[0].Channel, u"Milk"_s);
    EXPECT_EQ(subscribes[1].Channel, u"milk"_s);
    for (const TChannelFrame &frame : subscribes) {
        EXPECT_TRUE(KGuid.match(frame.Id).hasMatch()) << frame.Raw.toStdString();
        // Each subscribe carries a fresh GUID id and an empty message field.
        EXPECT_TRUE(frame.Raw.contains(u"\"message\":\"\""_s)) << frame.Raw.toStdString();
    }
    EXPECT_NE(subscribes[0].Id, subscribes[1].Id);

    manager->Unsubscribe(u"Milk"_s, A.First());
    manager->Unsubscribe(u"Nowhere"_s, A.First());
    Flush();
    // Milk still has B, and Nowhere was never subscribed, so neither call sends an unsubscribe.
    EXPECT_TRUE(Server.FramesOf(u"sgc@unsubscribe"_s).isEmpty());

    manager->Unsubscribe(u"Milk"_s, B.First());
    Flush();
    const QList<TChannelFrame> unsubscribes = Server.FramesOf(u"sgc@unsubscribe"_s);
    ASSERT_EQ(unsubscribes.size(), 1);
    EXPECT_EQ(unsubscribes[0].Channel, u"Milk"_s);
    // Only milk is left in the callback registry once Milk's last handler goes.
    EXPECT_EQ(CallBackManager()->GetChannels(), QStringList{u"milk"_s});
}

TEST_F(WebSocketManagerTest, ReconnectsAfterADropAndRestoresChannelsAndIdentityBeforeTheConnectEvents)
{
    // Subscribed while offline: the channels go to the server with the first connect.
    auto manager = WebSocketManager();
    manager->Subscribe(u"Milk"_s, A.First());
    manager->Subscribe(u"Feed"_s, A.First());
    manager->AddConnectionEvents(A.Connected(), A.Disconnected());
    // A connect event that sends data shows where in the sequence the events fire.
    struct TReporter
    {
        void OnConnect(QObject *ASender)
        {
            Sender = ASender;
            WebSocketManager()->SendData(u"connected"_s);
        }
        QObject *Sender = nullptr;
    } connectReporter;
    // An empty disconnect handler is accepted alongside a connect handler.
    manager->AddConnectionEvents({&connectReporter, &TReporter::OnConnect}, {});
    ConnectToServer();

    const QString identification = Identification;
    const QString connectedMark = QString::fromLatin1(QByteArray("connected").toBase64());
    // Order on each connection: subscriptions in registration order, the identification verbatim,
    // then the text the connect event sends, which proves the events fire last.
    const QStringList expected{u"sgc@subscribe Milk"_s, u"sgc@subscribe Feed"_s, u"sgc@message "_s + identification,
                               u"sgc@message "_s + connectedMark};
    // Connection 1 is the first the server accepted, and 2 is the reconnect after the drop.
    ASSERT_TRUE(WaitFor([&] { return Sequence(1).size() == expected.size(); }));
    EXPECT_EQ(Sequence(1), expected);
    EXPECT_EQ(Journal, QStringList{u"a.connect"_s});
    // The connect event receives the manager itself as sender.
    EXPECT_EQ(connectReporter.Sender, dynamic_cast<QObject *>(manager.get()));
    const QList<TChannelFrame> messages = Server.FramesOf(u"sgc@message"_s);
    ASSERT_FALSE(messages.isEmpty());
    // Messages go out with quality-of-service level 2.
    EXPECT_EQ(messages[0].Qos, u"qosLevel2"_s);
    ASSERT_TRUE(WaitFor([&] { return manager->GetClientGuid() == Server.SessionId(); }));
    const QString firstGuid = manager->GetClientGuid();

    Server.DropConnections();
    // The drop is seen as a disconnect and fires the disconnect event.
    ASSERT_TRUE(WaitFor([&] { return Journal.size() == 2; }));
    EXPECT_EQ(Journal.last(), u"a.disconnect"_s);

    // The watchdog tries again five seconds after the drop.
    ASSERT_TRUE(WaitFor([&] { return Sequence(2).size() == expected.size(); }, 8000));
    EXPECT_EQ(Sequence(2), expected);
    EXPECT_EQ(Journal, (QStringList{u"a.connect"_s, u"a.disconnect"_s, u"a.connect"_s}));
    ASSERT_TRUE(WaitFor([&] { return manager->GetClientGuid() == Server.SessionId(); }));
    // The reconnect opens a new session, so the GUID changes to the new session id.
    EXPECT_NE(manager->GetClientGuid(), firstGuid);
}

TEST_F(WebSocketManagerTest, RemovedConnectionEventsNoLongerFire)
{
    auto manager = WebSocketManager();
    manager->AddConnectionEvents(A.Connected(), A.Disconnected());
    manager->AddConnectionEvents(B.Connected(), B.Disconnected());
    ConnectToServer();
    ASSERT_TRUE(WaitFor([&] { return Journal.size() == 2; }));
    // Events fire in the order their pairs were added.
    EXPECT_EQ(Journal, (QStringList{u"a.connect"_s, u"b.connect"_s}));

    manager->Disconnect();
    ASSERT_TRUE(WaitFor([&] { return Journal.size() == 4; }));
    EXPECT_EQ(Journal.mid(2), (QStringList{u"a.disconnect"_s, u"b.disconnect"_s}));

    // An empty handler on one side removes nothing, so each call removes only the other side: B
    // keeps its connect handler and A keeps its disconnect handler.
    manager->RemoveConnectionEvents(IWebSocketManager::TNotifyEvent(), B.Disconnected());
    manager->RemoveConnectionEvents(A.Connected(), IWebSocketManager::TNotifyEvent());
    ConnectToServer();
    ASSERT_TRUE(WaitFor([&] { return Journal.size() == 5; }));
    EXPECT_EQ(Journal.last(), u"b.connect"_s);
    // One event invocation runs all its handlers at once, so nothing can follow later.
    manager->Disconnect();
    ASSERT_TRUE(WaitFor([&] { return Journal.size() == 6; }));
    EXPECT_EQ(Journal.last(), u"a.disconnect"_s);
}

TEST_F(WebSocketManagerTest, ConnectedAndDisconnectedAreAlsoSignals)
{
    auto manager = WebSocketManager();
    QSignalSpy connected(manager.get(), &IWebSocketManager::Connected);
    QSignalSpy disconnected(manager.get(), &IWebSocketManager::Disconnected);
    manager->AddConnectionEvents(A.Connected(), A.Disconnected());
    ConnectToServer();
    ASSERT_TRUE(WaitFor([&] { return connected.count() == 1; }));
    // The Connected signal is counted only after the registered events have already run.
    EXPECT_EQ(Journal, QStringList{u"a.connect"_s}) << "the events come first";
    manager->Disconnect();
    ASSERT_TRUE(WaitFor([&] { return disconnected.count() == 1; }));
    EXPECT_EQ(connected.count(), 1);
}

TEST_F(WebSocketManagerTest, ChannelEventsReachTheirHandlersInRegistrationOrderAndNothingElse)
{
    auto manager = WebSocketManager();
    manager->Subscribe(u"Milk"_s, B.First());
    manager->Subscribe(u"Milk"_s, A.First());
    manager->Subscribe(u"milk"_s, B.Second());
    manager->Subscribe(u"Sentinel"_s, A.Second());
    ConnectToServer();
    // Milk, milk and Sentinel make three channels and three subscribe frames, though Milk has two
    // handlers.
    ASSERT_TRUE(WaitFor([&] { return Server.FramesOf(u"sgc@subscribe"_s).size() == 3; }));

    Server.SendEvent(u"Milk"_s, u"1"_s);
    Server.SendEvent(u"milk"_s, u"2"_s);
    Server.SendEvent(u"MILK"_s, u"3"_s);
    Server.SendEvent(u"Unknown"_s, u"4"_s);
    Server.SendEvent(u"Sentinel"_s, u"end \u00e9"_s);
    // The server sends in order and Sentinel comes last, so once it arrives the case-mismatched
    // and unknown events have already been passed over.
    ASSERT_TRUE(WaitFor([&] { return Journal.size() >= 4; }));
    EXPECT_EQ(Journal, (QStringList{u"b.first:Milk=1"_s, u"a.first:Milk=1"_s, u"b.second:milk=2"_s,
                                    u"a.second:Sentinel=end \u00e9"_s}));
}

// A form that subscribed and was freed without unsubscribing: its channel is unsubscribed
// on the server, and the next event there reaches nobody.
TEST_F(WebSocketManagerTest, AHandlersObjectDestroyedIsUnsubscribedAndNeverCalledAgain)
{
    class TForm : public QObject
    {
    public:
        explicit TForm(QStringList &AJournal) : FJournal(AJournal) {}
        void OnEvent(const QString &AChannel, const QString &AData)
        {
            FJournal << u"form:"_s + AChannel + u'=' + AData;
        }

    private:
        QStringList &FJournal;
    };
    auto form = std::make_unique<TForm>(Journal);
    auto manager = WebSocketManager();
    manager->Subscribe(u"Milk"_s, {form.get(), &TForm::OnEvent});
    manager->Subscribe(u"Feed"_s, {form.get(), &TForm::OnEvent});
    manager->Subscribe(u"Feed"_s, A.First());
    ConnectToServer();
    // Feed is subscribed once, although both the form and A handle it.
    ASSERT_TRUE(WaitFor([&] { return Server.FramesOf(u"sgc@subscribe"_s).size() == 2; }));

    form.reset();
    Flush();
    const QList<TChannelFrame> unsubscribes = Server.FramesOf(u"sgc@unsubscribe"_s);
    ASSERT_EQ(unsubscribes.size(), 1);
    // Only Milk is unsubscribed, since Feed still has A's handler after the form's goes.
    EXPECT_EQ(unsubscribes[0].Channel, u"Milk"_s);
    EXPECT_EQ(CallBackManager()->GetChannels(), QStringList{u"Feed"_s});

    Server.SendEvent(u"Milk"_s, u"1"_s);
    Server.SendEvent(u"Feed"_s, u"2"_s);
    ASSERT_TRUE(WaitFor([&] { return !Journal.isEmpty(); }));
    EXPECT_EQ(Journal, QStringList{u"a.first:Feed=2"_s});
}

// A refused handshake is written to our logging category once it is switched on.
TEST_F(WebSocketManagerTest, ARefusedHandshakeIsLogged)
{
    // The filter rule turns on info output for the channel logging category.
    TLogCapture log(u"velmora.channel.info=true"_s);
    // Listening and then closing yields a local port with no listener, so the connect is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const int port = closed.serverPort();
    closed.close();
    // A null identification provider is accepted.
    WebSocketManager()->Connect(u"127.0.0.1"_s, port, u"restapi"_s, nullptr, false);
    ASSERT_TRUE(WaitFor([&] { return !log.Of(u"velmora.channel"_s).isEmpty(); }));
    const QString line = log.Of(u"velmora.channel"_s).first();
    EXPECT_TRUE(line.contains(u"ws://127.0.0.1:%1/restapi"_s.arg(port))) << line.toStdString();
    EXPECT_TRUE(line.contains(u"refused"_s, Qt::CaseInsensitive)) << line.toStdString();
    WebSocketManager()->Disconnect();
}

TEST_F(WebSocketManagerTest, SendDataWritesUtf8AsBase64LinesOf76Characters)
{
    ConnectToServer();
    // Waits for the identification message, so counting starts after it.
    ASSERT_TRUE(WaitFor([&] { return Server.FramesOf(u"sgc@message"_s).size() == 1; }));
    const QString accents = u"Melkrobot st\u00e4nde \u00e9\u00e8 \u20ac \U0001F404 "_s;
    // Line-breaking cases: 57 bytes encode to exactly 76 characters, one line; 58 bytes to 80, a
    // full line plus 4; 114 bytes to 152, two full lines; the empty text still gives one empty
    // line.
    const QList<QString> texts{QString(),
                               u"kort"_s,
                               QString(57, u'x'),
                               QString(58, u'x'),
                               QString(114, u'y'),
                               accents.repeated(9),
                               u"\"quoted\"\\ and\r\nbreaks"_s.repeated(4)};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const qsizetype before = Server.FramesOf(u"sgc@message"_s).size();
        WebSocketManager()->SendData(text);
        ASSERT_TRUE(WaitFor([&] { return Server.FramesOf(u"sgc@message"_s).size() == before + 1; }));
        const TChannelFrame frame = Server.FramesOf(u"sgc@message"_s).last();
        EXPECT_EQ(frame.Qos, u"qosLevel2"_s);
        EXPECT_TRUE(KGuid.match(frame.Id).hasMatch());

        const QByteArray utf8 = text.toUtf8();
        const QStringList lines = frame.Message.split(u"\r\n"_s);
        // Base64 length is (bytes + 2) / 3 * 4; for example 58 bytes give 60 / 3 * 4 = 80
        // characters, and (80 + 75) / 76 = 2 lines.
        const qsizetype encodedLength = (utf8.size() + 2) / 3 * 4;
        EXPECT_EQ(lines.size(), std::max<qsizetype>(1, (encodedLength + 75) / 76));
        // Every line but the last is exactly 76 characters, and lines are joined by CRLF.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 76);
        const QByteArray joined = lines.join(QString()).toLatin1();
        EXPECT_EQ(joined.size(), encodedLength);
        const auto decoded = QByteArray::fromBase64Encoding(joined, QByteArray::AbortOnBase64DecodingErrors);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, utf8);
    }
}

TEST_F(WebSocketManagerTest, ClientGuidComesFromTheSessionMessageAndGoesWithDisconnect)
{
    // With no session sent on connect, the GUID can only come from the explicit SendSession below.
    Server.SetSendSessionOnConnect(false);
    auto manager = WebSocketManager();
    EXPECT_TRUE(manager->GetClientGuid().isEmpty());
    ConnectToServer();
    ASSERT_TRUE(WaitFor([&] { return Server.FramesOf(u"sgc@message"_s).size() == 1; }));
    // Flush proves data has crossed the open connection, so the still-empty GUID shows that
    // connecting alone does not set it.
    Flush();
    EXPECT_TRUE(manager->GetClientGuid().isEmpty());

    const QString session = Server.SendSession();
    ASSERT_TRUE(WaitFor([&] { return !manager->GetClientGuid().isEmpty(); }));
    EXPECT_EQ(manager->GetClientGuid(), session);

    manager->Disconnect();
    // Disconnect clears the GUID before it returns.
    EXPECT_TRUE(manager->GetClientGuid().isEmpty());
}

TEST_F(WebSocketManagerTest, FramesItCannotUseAreIgnoredAndTheConnectionStays)
{
    auto manager = WebSocketManager();
    manager->Subscribe(u"Milk"_s, A.First());
    ConnectToServer();
    ASSERT_TRUE(WaitFor([&] { return !manager->GetClientGuid().isEmpty(); }));
    const QString guid = manager->GetClientGuid();

    // Malformed JSON, non-object roots, missing or wrongly typed fields, an unknown method, an
    // error reply, a pubrec with no id, and an event with an unpaired surrogate escape.
    const QStringList garbage{
        u"not json at all"_s,
        u"{\"jsonrpc\":\"2.0\",\"result\":"_s,
        u"[1,2,3]"_s,
        u"42"_s,
        u"\"text\""_s,
        u"null"_s,
        QString(),
        u"{}"_s,
        u"{\"jsonrpc\":\"2.0\",\"result\":7}"_s,
        u"{\"jsonrpc\":\"2.0\",\"result\":{\"method\":5}}"_s,
        u"{\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"sgc@unknown\",\"channel\":\"Milk\"}}"_s,
        u"{\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"sgc@event\",\"message\":\"x\"}}"_s,
        u"{\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"sgc@event\",\"channel\":\"Milk\"}}"_s,
        u"{\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"sgc@event\",\"channel\":[],\"message\":\"x\"}}"_s,
        u"{\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"sgc@event\",\"channel\":\"Milk\",\"message\":{}}}"_s,
        u"{\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"sgc@session\"}}"_s,
        u"{\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"sgc@session\",\"message\":null}}"_s,
        u"{\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"sgc@pubrec\"}}"_s,
        u"{\"jsonrpc\":\"2.0\",\"error\":{\"code\":-32601,\"message\":\"Method not found\"},\"id\":\"1\"}"_s,
        u"{\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"sgc@event\",\"channel\":\"Milk\",\"message\":\"\\ud800\"}}"_s,
    };
    for (const QString &frame : garbage)
        Server.SendRaw(frame);
    Server.SendBinary(QByteArray("\x00\xff{\"result\":{}}", 14));
    // The server sends in order, so this event arriving means every frame before it was handled.
    Server.SendEvent(u"Milk"_s, u"still here"_s);
    ASSERT_TRUE(WaitFor([&] { return !Journal.isEmpty(); }));
    EXPECT_EQ(Journal, QStringList{u"a.first:Milk=still here"_s});
    EXPECT_EQ(manager->GetClientGuid(), guid);
    EXPECT_EQ(Server.ConnectionsAccepted(), 1);
    EXPECT_EQ(Server.OpenConnections(), 1);
    // A pubrec with no id is left unanswered.
    EXPECT_TRUE(Server.FramesOf(u"sgc@pubrel"_s).isEmpty());
}

TEST_F(WebSocketManagerTest, AnswersAPubrecWithAPubrelOfTheSameId)
{
    ConnectToServer();
    ASSERT_TRUE(WaitFor([&] { return Server.OpenConnections() == 1; }));
    // A string id and a numeric id are both echoed, the number as the text 78.
    Server.SendRaw(u"{\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"sgc@pubrec\"},\"id\":\"77\"}"_s);
    Server.SendRaw(u"{\"jsonrpc\":\"2.0\",\"result\":{\"method\":\"sgc@pubrec\"},\"id\":78}"_s);
    ASSERT_TRUE(WaitFor([&] { return Server.FramesOf(u"sgc@pubrel"_s).size() == 2; }));
    EXPECT_EQ(Server.FramesOf(u"sgc@pubrel"_s)[0].Id, u"77"_s);
    EXPECT_EQ(Server.FramesOf(u"sgc@pubrel"_s)[1].Id, u"78"_s);
}

} // namespace

namespace {

// Counts each call, then throws Exception from it.
struct TThrower
{
    int Calls = 0;
    void OnMessage(const QString &, const QString &)
    {
        ++Calls;
        throw Exception(u"handler failed"_s);
    }
};

TEST_F(WebSocketManagerTest, AHandlerThatThrowsDoesNotEndTheConnection)
{
    TThrower thrower;
    auto manager = WebSocketManager();
    manager->Subscribe(u"Bad"_s, {&thrower, &TThrower::OnMessage});
    manager->Subscribe(u"Milk"_s, A.First());
    ConnectToServer();
    ASSERT_TRUE(WaitFor([&] { return Server.FramesOf(u"sgc@subscribe"_s).size() == 2; }));
    Server.SendEvent(u"Bad"_s, u"1"_s);
    Server.SendEvent(u"Milk"_s, u"2"_s);
    ASSERT_TRUE(WaitFor([&] { return !Journal.isEmpty(); }));
    // The exception stays within that event's dispatch: the next event on Milk still arrives and
    // no reconnect takes place.
    EXPECT_EQ(thrower.Calls, 1);
    EXPECT_EQ(Journal, QStringList{u"a.first:Milk=2"_s});
    EXPECT_EQ(Server.ConnectionsAccepted(), 1);
}

} // namespace

namespace {

TEST_F(WebSocketManagerTest, ConnectingAgainMovesOnlyWhenTheTargetChanges)
{
    TStandinChannelServer other;
    ASSERT_TRUE(other.Start());
    ConnectToServer();
    ASSERT_TRUE(WaitFor([&] { return Server.FramesOf(u"sgc@message"_s).size() == 1; }));

    // The same target keeps the open connection.
    ConnectToServer();
    // Flush shows the second Connect to the same target was handled before the accepted
    // connections are counted.
    Flush();
    EXPECT_EQ(Server.ConnectionsAccepted(), 1);

    WebSocketManager()->Connect(
        u"127.0.0.1"_s, other.Port(), u"restapi"_s, [] { return u"moved"_s; }, false);
    ASSERT_TRUE(WaitFor([&] { return other.FramesOf(u"sgc@message"_s).size() == 1; }));
    // The other server receives the new provider's text, and the old connection closes.
    EXPECT_EQ(other.FramesOf(u"sgc@message"_s)[0].Message, u"moved"_s);
    ASSERT_TRUE(WaitFor([&] { return Server.OpenConnections() == 0; }));
}

} // namespace
