#include "StandinChannelServer.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace Qt::StringLiterals;

namespace {

// Compact JSON text, decoded from UTF-8.
QString ToText(const QJsonObject &AObject)
{
    return QString::fromUtf8(QJsonDocument(AObject).toJson(QJsonDocument::Compact));
}

// A numeric id becomes its number text (7 gives "7"), a string id stays as it is, and any other
// type gives an empty string.
QString IdText(const QJsonValue &AValue)
{
    return AValue.isDouble() ? QString::number(AValue.toDouble()) : AValue.toString();
}

} // namespace

TStandinChannelServer::TStandinChannelServer()
    : FServer(new QWebSocketServer(u"StandinChannelServer"_s, QWebSocketServer::NonSecureMode, this))
{
    // The only sub-protocol offered, and Subprotocols() records what each connection actually
    // negotiated.
    FServer->setSupportedSubprotocols({u"esegece.com"_s});
    connect(FServer, &QWebSocketServer::newConnection, this, &TStandinChannelServer::Accept);
}

TStandinChannelServer::TStandinChannelServer(const QSslCertificate &ACertificate, const QSslKey &AKey)
    : TStandinChannelServer()
{
    // TLS is done by a server of its own so failed handshakes can be counted; the websocket
    // server takes over the encrypted sockets.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(ACertificate);
    configuration.setPrivateKey(AKey);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    FSslServer = new QSslServer(this);
    FSslServer->setSslConfiguration(configuration);
    // Raised for sockets whose handshake did not complete (refused by the client, say).
    connect(FSslServer, &QSslServer::errorOccurred, this, [this] { ++FFailedHandshakes; });
    connect(FSslServer, &QSslServer::pendingConnectionAvailable, this, [this] {
        // Drains every pending socket, since one signal can stand for several connections.
        while (QTcpSocket *socket = FSslServer->nextPendingConnection()) {
            auto *ssl = qobject_cast<QSslSocket *>(socket);
            // A socket that is not a QSslSocket is recorded as UnknownProtocol, so the list keeps
            // one entry per accepted socket.
            FTlsProtocols.append(ssl ? ssl->sessionProtocol() : QSsl::UnknownProtocol);
            FServer->handleConnection(socket);
        }
    });
}

TStandinChannelServer::~TStandinChannelServer()
{
    // Signals are detached first so that aborting does not fire the disconnected lambda, which
    // would edit FClients mid-loop and schedule deleteLater on a socket deleted here.
    for (QWebSocket *client : std::as_const(FClients)) {
        client->disconnect(this);
        client->abort();
        delete client;
    }
    FServer->close();
}

bool TStandinChannelServer::Start()
{
    // Port 0 lets the OS choose, and Port() reports the actual port once Start has succeeded.
    if (FSslServer)
        return FSslServer->listen(QHostAddress::LocalHost, 0);
    return FServer->listen(QHostAddress::LocalHost, 0);
}

quint16 TStandinChannelServer::Port() const
{
    return FSslServer ? FSslServer->serverPort() : FServer->serverPort();
}

void TStandinChannelServer::Accept()
{
    while (QWebSocket *client = FServer->nextPendingConnection()) {
        // Parenting to the server means any socket not yet removed is destroyed along with it.
        client->setParent(this);
        FClients.append(client);
        // Numbered from the count of session ids, which never shrinks, so connections are numbered
        // 1, 2, 3… even after earlier ones close.
        const int connection = FSessionIds.size() + 1;
        FSessionIds.append(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        client->setProperty("SessionId", FSessionIds.last());
        FRequestPaths.append(client->requestUrl().path());
        FSubprotocols.append(client->subprotocol());
        connect(client, &QWebSocket::textMessageReceived, this,
                [this, client, connection](const QString &AFrame) { Receive(client, connection, AFrame); });
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            FClients.removeAll(client);
            client->deleteLater();
        });
        // The frame sent is {"jsonrpc":"2.0","result":{"method":"sgc@session","message":<id>}},
        // with no id member.
        if (FSendSessionOnConnect)
            Reply(client, u"sgc@session"_s, u"message"_s, FSessionIds.last(), QString());
    }
}

QString TStandinChannelServer::SendSession()
{
    QString last;
    for (QWebSocket *client : std::as_const(FClients)) {
        // Each client gets its own id. The function returns the id of the last open client in
        // FClients order, or an empty string when none is open.
        last = client->property("SessionId").toString();
        Reply(client, u"sgc@session"_s, u"message"_s, last, QString());
    }
    return last;
}

void TStandinChannelServer::SendEvent(const QString &AChannel, const QString &AMessage)
{
    // The event goes to every open client, in the same result envelope that replies use.
    const QJsonObject result{{u"method"_s, u"sgc@event"_s}, {u"channel"_s, AChannel}, {u"message"_s, AMessage}};
    SendRaw(ToText(QJsonObject{{u"jsonrpc"_s, u"2.0"_s}, {u"result"_s, result}}));
}

void TStandinChannelServer::SendRaw(const QString &AFrame)
{
    for (QWebSocket *client : std::as_const(FClients))
        client->sendTextMessage(AFrame);
}

void TStandinChannelServer::SendBinary(const QByteArray &AFrame)
{
    for (QWebSocket *client : std::as_const(FClients))
        client->sendBinaryMessage(AFrame);
}

void TStandinChannelServer::DropConnections()
{
    // Iterates over a copy, because abort can emit disconnected at once and the handler removes
    // the client from FClients.
    const QList<QWebSocket *> clients = FClients;
    for (QWebSocket *client : clients)
        client->abort();
}

QList<TChannelFrame> TStandinChannelServer::FramesOf(const QString &AMethod) const
{
    QList<TChannelFrame> frames;
    for (const TChannelFrame &frame : FFrames)
        if (frame.Method == AMethod)
            frames.append(frame);
    return frames;
}

bool TStandinChannelServer::WaitFor(const std::function<bool()> &ACondition, int ATimeoutMs)
{
    // Processes events while waiting; the sockets live on the calling thread, so a blocking sleep
    // would stall them.
    return QTest::qWaitFor(ACondition, ATimeoutMs);
}

void TStandinChannelServer::Receive(QWebSocket *AClient, int AConnection, const QString &AFrame)
{
    TChannelFrame frame;
    frame.Connection = AConnection;
    frame.Raw = AFrame;
    // Text that is not a JSON object gives an empty object, so the frame is still logged with its
    // Raw text and empty members.
    const QJsonObject message = QJsonDocument::fromJson(AFrame.toUtf8()).object();
    const QJsonObject params = message.value(u"params"_s).toObject();
    frame.Method = message.value(u"method"_s).toString();
    frame.Channel = params.value(u"channel"_s).toString();
    frame.Message = params.value(u"message"_s).toString();
    frame.Qos = params.value(u"qos"_s).toString();
    frame.Id = IdText(message.value(u"id"_s));
    FFrames.append(frame);

    // Subscribe and unsubscribe are confirmed with the channel and the request id. Messages at QoS
    // levels 1 and 2 are acknowledged with their id, and a session request resends session
    // messages to all clients, not only the sender.
    if (frame.Method == u"sgc@subscribe" || frame.Method == u"sgc@unsubscribe") {
        Reply(AClient, frame.Method, u"channel"_s, frame.Channel, frame.Id);
    } else if (frame.Method == u"sgc@message" && (frame.Qos == u"qosLevel1" || frame.Qos == u"qosLevel2")) {
        Reply(AClient, u"sgc@acknowledgment"_s, u"id"_s, frame.Id, frame.Id);
    } else if (frame.Method == u"sgc@session") {
        SendSession();
    }
}

void TStandinChannelServer::Reply(QWebSocket *AClient, const QString &AMethod, const QString &AMemberName,
                                  const QString &AMemberValue, const QString &AId)
{
    QJsonObject reply{{u"jsonrpc"_s, u"2.0"_s},
                      {u"result"_s, QJsonObject{{u"method"_s, AMethod}, {AMemberName, AMemberValue}}}};
    // An empty id is left out. A numeric request id is sent back as a string.
    if (!AId.isEmpty())
        reply.insert(u"id"_s, AId);
    AClient->sendTextMessage(ToText(reply));
}
