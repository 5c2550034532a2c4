#include "StandinFarmServer.h"

#include "StandinFarmFixtures.h"
#include "StandinHttpConnection.h"

#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cstdio>
#include <optional>
#include <utility>

using StandinFixtures::TJson;

namespace {

// The only websocket sub-protocol the channel server offers; Listen registers it.
const QString ChannelSubprotocol = QStringLiteral("esegece.com");

// Default log sink: writes one UTF-8 line and flushes at once, so lines show up while a test is
// still running.
void PrintToStdout(const QString &ALine)
{
    const QByteArray line = ALine.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Time of day with milliseconds, used as the first column of every log line.
QString Clock(const QDateTime &ATime)
{
    return ATime.toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Printable, one line, at most AMax characters; password members of JSON are masked.
QString Excerpt(const QString &AText, int AMax = 160)
{
    // Group 1 captures the key and the opening quote, so the replacement keeps them and swaps only
    // the value for ***.
    static const QRegularExpression password(QStringLiteral(R"(("password"\s*:\s*")[^"]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Masking can change the length, so the loop below takes at most AMax characters of the masked
    // text.
    QString text = AText.left(AMax + 1);
    text.replace(password, QStringLiteral("\\1***"));
    QString result;
    for (QChar ch : QStringView(text).left(AMax)) {
        if (ch == u'\r')
            result += QStringLiteral("\\r");
        else if (ch == u'\n')
            result += QStringLiteral("\\n");
        else if (ch.unicode() < 0x20)
            result += QStringLiteral("\\u%1").arg(uint(ch.unicode()), 4, 16, QLatin1Char('0'));
        else
            result += ch;
    }
    // The ellipsis depends on the length of the original text, not the masked one; for example,
    // with AMax 160 a 300-character text prints 160 characters followed by "...".
    if (AText.size() > AMax)
        result += QStringLiteral("...");
    return result;
}

// The printed form of a header: credentials never appear, only whose they are.
QString PrintedHeader(const QString &AName, const QString &AValue)
{
    // Any header other than the two credential headers is printed exactly as received.
    if (AName.compare(u"Authorization", Qt::CaseInsensitive) != 0 &&
        AName.compare(u"Proxy-Authorization", Qt::CaseInsensitive) != 0)
        return AName + QStringLiteral(": ") + AValue;
    // For Basic credentials only the user name before the first colon is shown, and the password
    // after it never reaches the log.
    if (AValue.startsWith(u"Basic ", Qt::CaseInsensitive)) {
        // With AbortOnBase64DecodingErrors, malformed base64 falls through to the fully hidden
        // form instead of printing partly decoded bytes.
        const auto decoded =
            QByteArray::fromBase64Encoding(AValue.mid(6).trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && decoded.decoded.contains(':'))
            return AName + QStringLiteral(": Basic *** (user %1)")
                               .arg(QString::fromUtf8(decoded.decoded.left(decoded.decoded.indexOf(':'))));
    }
    // Other schemes, Basic values that do not decode and Basic values without a colon are hidden
    // completely.
    return AName + QStringLiteral(": *** (hidden)");
}

// Builds three log lines: a summary, the headers joined with " | ", and the body size with an
// excerpt.
QStringList PrintedRequest(const TStandinRequest &ARequest, const QString &ANote)
{
    const QString target = ARequest.Query.isEmpty() ? ARequest.Path : ARequest.Path + u'?' + ARequest.Query;
    // Record stores status 0 for a dropped connection, a value no HTTP reply uses.
    const QString status = ARequest.Status == 0 ? QStringLiteral("dropped") : QString::number(ARequest.Status);
    QStringList headers;
    for (const auto &[name, value] : ARequest.Headers)
        headers.append(PrintedHeader(name, value));
    QString body = QStringLiteral("    body: %1 bytes").arg(ARequest.Body.size());
    // Only the first 512 bytes are decoded, so a UTF-8 sequence cut at that boundary becomes a
    // replacement character; Excerpt then trims the result to 160 characters.
    if (!ARequest.Body.isEmpty())
        body += QStringLiteral(": ") + Excerpt(QString::fromUtf8(ARequest.Body.left(512)));
    return {QStringLiteral("%1 #%2 http c%3 %4 %5 -> %6%7")
                .arg(Clock(ARequest.Time))
                .arg(ARequest.Seq)
                .arg(ARequest.Connection)
                .arg(ARequest.Method, target, status, ANote),
            QStringLiteral("    headers: ") + headers.join(QStringLiteral(" | ")), body};
}

// One log line per websocket frame; message texts are cut at 500 characters instead of the default
// 160.
QString PrintedFrame(const TStandinFrame &AFrame)
{
    QString what;
    switch (AFrame.Kind) {
    case TStandinFrameKind::Opened:
        what = QStringLiteral("opened %1, sub-protocol \"%2\"").arg(AFrame.Path, AFrame.Subprotocol);
        break;
    case TStandinFrameKind::Received:
        what = QStringLiteral("<- ") + Excerpt(AFrame.Text, 500);
        break;
    case TStandinFrameKind::Sent:
        what = QStringLiteral("-> ") + Excerpt(AFrame.Text, 500);
        break;
    case TStandinFrameKind::Closed:
        what = QStringLiteral("closed");
        break;
    }
    return QStringLiteral("%1 #%2 ws ch%3 %4").arg(Clock(AFrame.Time)).arg(AFrame.Seq).arg(AFrame.Channel).arg(what);
}

// Returns an empty string when the member is absent or is not a JSON string, so a missing value
// and a wrongly typed one are treated alike.
QString StringMember(const TJson &AObject, const char *AName)
{
    const auto it = AObject.find(AName);
    return it != AObject.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

// Case-insensitive lookup that returns the first matching header, or an empty string when there is
// none.
QString TStandinRequest::Header(const QString &AName) const
{
    for (const auto &[name, value] : Headers)
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Turns a failure key into the full path a request arrives with. Paths under the channel path stay
// as they are; any other path gets the REST root and, if it lacks one, a leading slash. For
// example, "x" and "/x" both become the REST root plus "/x".
QString StandinFailurePath(const QString &APath)
{
    if (APath.startsWith(QLatin1StringView(KStandinChannelPath)))
        return APath;
    return QLatin1StringView(KStandinRestRoot) + (APath.startsWith(u'/') ? APath : u'/' + APath);
}

// State reached from both threads. Every access in this file, after construction, takes Mutex
// first, including calls to the log sink, so lines from the two threads never interleave.
struct TStandinFarmServer::TShared
{
    mutable QMutex Mutex;
    TStandinFarmService Service;
    QList<TStandinRequest> Requests;
    QList<TStandinFrame> Frames;
    // One counter serves both requests and frames, so Seq values give a single order across the
    // two logs.
    qint64 Seq = 0;
    // Keyed by the full path that StandinFailurePath produces.
    QMap<QString, TStandinFailure> Failures;
    TStandinLogSink Log;

    // With the mutex held: the failure for a full path, counted when AConsume.
    std::optional<TStandinFailure> Failure(const QString &APath, bool AConsume)
    {
        const auto it = Failures.find(APath);
        if (it == Failures.end())
            return std::nullopt;
        // The copy keeps the count from before the decrement.
        const TStandinFailure failure = *it;
        // Times counts the remaining uses, and a value of 0 or less keeps the failure until it is
        // cleared. For example, Times 2 applies to two requests and is erased after the second.
        if (AConsume && it->Times > 0 && --it->Times == 0)
            Failures.erase(it);
        return failure;
    }
    void Print(const QStringList &ALines)
    {
        for (const QString &line : ALines)
            Log(line);
    }
};

// Lives on the server's thread: the listening socket, the HTTP connections and the push channel.
class TStandinFarmServer::TCore : public QObject
{
public:
    explicit TCore(std::shared_ptr<TShared> AShared) : FShared(std::move(AShared)) {}

    // An error text, or empty when listening.
    QString Listen(const TStandinOptions &AOptions, quint16 &APort);
    void Shutdown();
    void ReleaseHeld();
    void Push(const QString &AChannel, const QString &AMessage);
    void DropChannels();

private:
    // Per-websocket state in FChannels. Id numbers the channel in the log, and SessionId is sent
    // when the channel opens and again on sgc@session.
    struct TChannel
    {
        int Id = 0;
        QString SessionId;
        QSet<QString> Subscriptions;
        // Ids of QoS-2 messages recorded and not yet released.
        QSet<QString> Unreleased;
    };

    void Accept();
    void HandleRequest(TStandinHttpConnection *AConnection, const TStandinServiceRequest &ARequest);
    bool HandleUpgrade(TStandinHttpConnection *AConnection, const TStandinServiceRequest &ARequest);
    void AcceptChannels();
    void Receive(QWebSocket *ASocket, const QString &AText);
    void SendFrame(QWebSocket *ASocket, const TJson &AFrame);
    // With the mutex held.
    void Record(TStandinHttpConnection *AConnection, const TStandinServiceRequest &ARequest, int AStatus,
                const std::optional<TStandinFailure> &AFailure);
    void RecordFrame(int AChannel, TStandinFrameKind AKind, const QString &AText, const QString &APath = {},
                     const QString &ASubprotocol = {});
    // Runs AAction now, after the failure's delay, or when released; never once AContext is gone.
    void Defer(QObject *AContext, const std::optional<TStandinFailure> &AFailure, std::function<void()> AAction);

    std::shared_ptr<TShared> FShared;
    QTcpServer *FServer = nullptr;
    QWebSocketServer *FChannelServer = nullptr;
    // Open channel sockets: Push walks this map, and the disconnected handler removes a socket
    // from it.
    QHash<QWebSocket *, TChannel> FChannels;
    // Each held action is paired with a guard on its context, so ReleaseHeld skips actions whose
    // object has been deleted in the meantime.
    QList<QPair<QPointer<QObject>, std::function<void()>>> FHeld;
    // Log numbers for HTTP connections and channels, counting from 1 for the life of the core.
    int FNextConnection = 1;
    int FNextChannel = 1;
};

QString TStandinFarmServer::TCore::Listen(const TStandinOptions &AOptions, quint16 &APort)
{
    // A certificate switches the server to TLS; a missing key is reported before any server object
    // is created.
    if (!AOptions.Certificate.isNull()) {
        if (AOptions.Key.isNull())
            return QStringLiteral("TLS needs the certificate's private key.");
        auto *server = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(AOptions.Certificate);
        configuration.setPrivateKey(AOptions.Key);
        // Clients are never asked for a certificate.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        // Handshake failures happen before any request exists, so they are only logged, under the
        // mutex like every other log line.
        connect(server, &QSslServer::errorOccurred, this, [this](QSslSocket *ASocket, QAbstractSocket::SocketError) {
            QMutexLocker lock(&FShared->Mutex);
            FShared->Log(QStringLiteral("%1 tls: connection from port %2 failed: %3")
                             .arg(Clock(QDateTime::currentDateTime()))
                             .arg(ASocket->peerPort())
                             .arg(ASocket->errorString()));
        });
        FServer = server;
    } else {
        FServer = new QTcpServer(this);
    }
    // Both server kinds report new sockets through this signal, so Accept serves plain and TLS
    // connections alike.
    connect(FServer, &QTcpServer::pendingConnectionAvailable, this, &TCore::Accept);
    // Binds to loopback only. If Port is 0, the system picks a free port, which APort then
    // reports.
    if (!FServer->listen(QHostAddress::LocalHost, AOptions.Port))
        return QStringLiteral("Cannot listen on port %1: %2").arg(AOptions.Port).arg(FServer->errorString());
    // This server never listens on a port of its own; it only receives sockets that HandleUpgrade
    // takes over from HTTP connections.
    FChannelServer = new QWebSocketServer(QStringLiteral("Tallyhaul stand-in"), QWebSocketServer::NonSecureMode, this);
    FChannelServer->setSupportedSubprotocols({ChannelSubprotocol});
    connect(FChannelServer, &QWebSocketServer::newConnection, this, &TCore::AcceptChannels);
    // Read back after listening, so a port chosen by the system is known to the caller.
    APort = FServer->serverPort();
    return {};
}

void TStandinFarmServer::TCore::Shutdown()
{
    // Held actions are discarded without running.
    FHeld.clear();
    // Channel signals are cut before the sockets are deleted, so their disconnected handlers do
    // not run against the cleared map.
    for (auto it = FChannels.cbegin(); it != FChannels.cend(); ++it)
        it.key()->disconnect(this);
    FChannels.clear();
    if (FServer)
        FServer->close();
    if (FChannelServer)
        FChannelServer->close();
    // Children may own each other (a websocket its socket), so each is deleted only while alive.
    const QObjectList children = this->children();
    QList<QPointer<QObject>> guarded(children.cbegin(), children.cend());
    // Once a parent has deleted a child, the child's QPointer reads null, and deleting null does
    // nothing.
    for (const QPointer<QObject> &child : guarded)
        delete child.data();
    FServer = nullptr;
    FChannelServer = nullptr;
}

void TStandinFarmServer::TCore::Accept()
{
    // Drains every waiting socket, because one signal can stand for several connections.
    while (QTcpSocket *socket = FServer->nextPendingConnection()) {
        // A reply written in pieces goes out at once, not after the client's delayed ACK.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The connection is a child of the core, so Shutdown deletes any connection that is still
        // open.
        auto *connection = new TStandinHttpConnection(socket, FNextConnection++, this);
        connection->OnRequest = [this](TStandinHttpConnection *AConnection, const TStandinServiceRequest &ARequest) {
            HandleRequest(AConnection, ARequest);
        };
        connection->OnUpgrade = [this](TStandinHttpConnection *AConnection, const TStandinServiceRequest &ARequest) {
            return HandleUpgrade(AConnection, ARequest);
        };
        // A refused request is only logged; it is never added to Requests.
        connection->OnRefused = [this](TStandinHttpConnection *AConnection, int AStatus, const QString &AText) {
            QMutexLocker lock(&FShared->Mutex);
            FShared->Log(QStringLiteral("%1 http c%2 refused with %3: %4")
                             .arg(Clock(QDateTime::currentDateTime()))
                             .arg(AConnection->Id())
                             .arg(AStatus)
                             .arg(AText));
        };
    }
}

void TStandinFarmServer::TCore::HandleRequest(TStandinHttpConnection *AConnection,
                                              const TStandinServiceRequest &ARequest)
{
    std::optional<TStandinFailure> failure;
    TStandinServiceReply reply;
    {
        QMutexLocker lock(&FShared->Mutex);
        failure = FShared->Failure(ARequest.Path, true);
        // A failing status wins over Drop. An empty Body becomes the status line; for example,
        // Status 503 sends "503 " followed by ReasonPhrase(503).
        if (failure && failure->Status != 0) {
            reply = TStandinFarmService::Text(failure->Status, QString());
            reply.Body = failure->Body.isEmpty() ? QByteArray::number(failure->Status) + ' ' +
                                                       TStandinHttpConnection::ReasonPhrase(failure->Status)
                                                 : failure->Body;
        } else if (!failure || !failure->Drop) {
            reply = FShared->Service.Handle(ARequest);
        }
        Record(AConnection, ARequest, failure && failure->Drop ? 0 : reply.Status, failure);
    }
    // The connection may close before a delayed or held action runs, so the action checks this
    // guard; the lambda captures reply by value.
    const QPointer<TStandinHttpConnection> connection(AConnection);
    const bool drop = failure && failure->Drop;
    Defer(AConnection, failure, [connection, reply, drop] {
        if (!connection)
            return;
        if (drop)
            connection->Drop();
        else
            connection->Send(reply);
    });
}

bool TStandinFarmServer::TCore::HandleUpgrade(TStandinHttpConnection *AConnection,
                                              const TStandinServiceRequest &ARequest)
{
    // Only the channel path upgrades; returning false sends any other path down the ordinary
    // request route.
    if (ARequest.Path != QLatin1StringView(KStandinChannelPath))
        return false;
    std::optional<TStandinFailure> failure;
    {
        QMutexLocker lock(&FShared->Mutex);
        // A failing status or a drop is answered as an ordinary request.
        failure = FShared->Failure(ARequest.Path, false);
        if (failure && (failure->Status != 0 || failure->Drop))
            return false;
        // The first lookup only peeks, so a status or drop failure is counted once, later by
        // HandleRequest; this lookup consumes only delays and holds.
        failure = FShared->Failure(ARequest.Path, true);
        // Logged as 101 before the websocket server has completed the handshake.
        Record(AConnection, ARequest, 101, failure);
    }
    // The raw socket leaves the HTTP connection and is parented to the core, so Shutdown can
    // delete it while it waits.
    const QPointer<QTcpSocket> socket = AConnection->TakeSocket();
    socket->setParent(this);
    // A delayed or held upgrade leaves the client waiting for its 101 until the action runs.
    Defer(socket, failure, [this, socket] {
        if (socket)
            FChannelServer->handleConnection(socket);
    });
    return true;
}

void TStandinFarmServer::TCore::Record(TStandinHttpConnection *AConnection, const TStandinServiceRequest &ARequest,
                                       int AStatus, const std::optional<TStandinFailure> &AFailure)
{
    TStandinRequest record;
    record.Seq = ++FShared->Seq;
    record.Time = QDateTime::currentDateTime();
    record.Connection = AConnection->Id();
    record.RemotePort = AConnection->RemotePort();
    record.Method = ARequest.Method;
    record.Path = ARequest.Path;
    record.Query = ARequest.Query;
    // Header names are stored as Latin-1 and values as UTF-8.
    for (const auto &[name, value] : ARequest.Headers)
        record.Headers.append({QString::fromLatin1(name), QString::fromUtf8(value)});
    record.Body = ARequest.Body;
    record.Status = AStatus;
    FShared->Requests.append(record);
    QString note;
    // Hold is noted in preference to a delay when both are set, matching the order Defer uses.
    if (AFailure && AFailure->Hold)
        note = QStringLiteral(" (held)");
    else if (AFailure && AFailure->DelayMs > 0)
        note = QStringLiteral(" (after %1 ms)").arg(AFailure->DelayMs);
    FShared->Print(PrintedRequest(record, note));
}

void TStandinFarmServer::TCore::RecordFrame(int AChannel, TStandinFrameKind AKind, const QString &AText,
                                            const QString &APath, const QString &ASubprotocol)
{
    // Unlike Record, this takes the lock itself, because frames arise from socket signals outside
    // any locked section.
    QMutexLocker lock(&FShared->Mutex);
    TStandinFrame frame;
    frame.Seq = ++FShared->Seq;
    frame.Time = QDateTime::currentDateTime();
    frame.Channel = AChannel;
    frame.Kind = AKind;
    frame.Text = AText;
    frame.Path = APath;
    frame.Subprotocol = ASubprotocol;
    FShared->Frames.append(frame);
    FShared->Log(PrintedFrame(frame));
}

void TStandinFarmServer::TCore::Defer(QObject *AContext, const std::optional<TStandinFailure> &AFailure,
                                      std::function<void()> AAction)
{
    // Hold takes precedence over DelayMs. A timer tied to AContext never fires once that object is
    // destroyed, and without a failure the action runs at once, inside the caller.
    if (AFailure && AFailure->Hold)
        FHeld.append({QPointer<QObject>(AContext), std::move(AAction)});
    else if (AFailure && AFailure->DelayMs > 0)
        QTimer::singleShot(AFailure->DelayMs, AContext, std::move(AAction));
    else
        AAction();
}

void TStandinFarmServer::TCore::ReleaseHeld()
{
    // The list is swapped out, so each held action runs at most once and FHeld is empty afterwards
    // unless an action adds to it.
    const auto held = std::exchange(FHeld, {});
    for (const auto &[context, action] : held)
        if (context)
            action();
}

void TStandinFarmServer::TCore::AcceptChannels()
{
    // Each new websocket gets a channel number and an upper-case UUID as session id, is logged as
    // opened, and at once receives an sgc@session result carrying that id.
    while (QWebSocket *socket = FChannelServer->nextPendingConnection()) {
        // Reparented to the core, so Shutdown deletes it.
        socket->setParent(this);
        TChannel channel;
        channel.Id = FNextChannel++;
        channel.SessionId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        FChannels.insert(socket, channel);
        RecordFrame(channel.Id, TStandinFrameKind::Opened, QString(), socket->requestUrl().path(),
                    socket->subprotocol());
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &AText) { Receive(socket, AText); });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray &AData) {
            // Binary frames are logged by size only and never answered.
            RecordFrame(FChannels.value(socket).Id, TStandinFrameKind::Received,
                        QStringLiteral("<binary %1 bytes>").arg(AData.size()));
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            // The id is read before the socket is removed; the socket is deleted later because
            // this handler runs inside the socket's own signal.
            RecordFrame(FChannels.value(socket).Id, TStandinFrameKind::Closed, QString());
            FChannels.remove(socket);
            socket->deleteLater();
        });
        SendFrame(socket, {{"jsonrpc", "2.0"},
                           {"result", {{"method", "sgc@session"}, {"message", channel.SessionId.toStdString()}}}});
    }
}

void TStandinFarmServer::TCore::Receive(QWebSocket *ASocket, const QString &AText)
{
    // operator[] finds the entry made by AcceptChannels; the reference stays valid because nothing
    // below inserts into FChannels.
    TChannel &channel = FChannels[ASocket];
    RecordFrame(channel.Id, TStandinFrameKind::Received, AText);
    // Parsing without exceptions turns bad JSON into a discarded value, which is not an object and
    // so gets the parse error.
    const TJson message = TJson::parse(AText.toStdString(), nullptr, false);
    const auto reply = [&](const TJson &AResult, const TJson &AId) {
        TJson frame = {{"jsonrpc", "2.0"}, {"result", AResult}};
        // The id member is left out when the request had no id or a null one.
        if (!AId.is_null())
            frame["id"] = AId;
        SendFrame(ASocket, frame);
    };
    const auto error = [&](int ACode, const char *AText, const TJson &AId) {
        // Error frames always carry an id member, which is null when the id is unknown.
        SendFrame(ASocket, {{"jsonrpc", "2.0"}, {"error", {{"code", ACode}, {"message", AText}}}, {"id", AId}});
    };
    if (!message.is_object())
        return error(-32700, "Parse error", nullptr);
    const QString method = StringMember(message, "method");
    // id keeps its JSON type, so idText is its dump. For example, the number 7 gives 7 and the
    // string "7" gives "7" in quotes, so the two never match in Unreleased.
    const TJson id = message.contains("id") ? message["id"] : TJson();
    const TJson params =
        message.contains("params") && message["params"].is_object() ? message["params"] : TJson::object();
    const QString channelName = StringMember(params, "channel");
    const QString idText = QString::fromStdString(id.dump());

    // Subscribing twice, or unsubscribing from a channel never joined, still gets a normal reply,
    // because the set ignores both cases.
    if (method == u"sgc@subscribe" || method == u"sgc@unsubscribe") {
        if (method == u"sgc@subscribe")
            channel.Subscriptions.insert(channelName);
        else
            channel.Subscriptions.remove(channelName);
        reply({{"method", method.toStdString()}, {"channel", channelName.toStdString()}}, id);
    } else if (method == u"sgc@message") {
        const QString qos = StringMember(params, "qos");
        // Any other qos value, including a missing one, gets no reply at all.
        if (qos == u"qosLevel1") {
            reply({{"method", "sgc@acknowledgment"}, {"id", id}}, id);
        } else if (qos == u"qosLevel2") {
            // Recorded: the client releases it with sgc@pubrel, then it is acknowledged.
            channel.Unreleased.insert(idText);
            reply({{"method", "sgc@pubrec"}}, id);
        }
    } else if (method == u"sgc@pubrel") {
        // A pubrel for an id never recorded, or one already released, is ignored without a reply.
        if (channel.Unreleased.remove(idText))
            reply({{"method", "sgc@acknowledgment"}, {"id", id}}, id);
    } else if (method == u"sgc@session") {
        reply({{"method", "sgc@session"}, {"message", channel.SessionId.toStdString()}}, id);
    } else {
        // Unknown or missing methods get the JSON-RPC method-not-found code.
        error(-32601, "Method not found", id);
    }
}

void TStandinFarmServer::TCore::SendFrame(QWebSocket *ASocket, const TJson &AFrame)
{
    const QString text = QString::fromStdString(AFrame.dump());
    ASocket->sendTextMessage(text);
    // Each outgoing frame is logged after sending, under its channel's id.
    RecordFrame(FChannels.value(ASocket).Id, TStandinFrameKind::Sent, text);
}

void TStandinFarmServer::TCore::Push(const QString &AChannel, const QString &AMessage)
{
    // Only channels subscribed to AChannel get the event, so with no subscriber nothing is sent.
    for (auto it = FChannels.cbegin(); it != FChannels.cend(); ++it)
        if (it->Subscriptions.contains(AChannel))
            SendFrame(it.key(), {{"jsonrpc", "2.0"},
                                 {"result",
                                  {{"method", "sgc@event"},
                                   {"channel", AChannel.toStdString()},
                                   {"message", AMessage.toStdString()}}}});
}

void TStandinFarmServer::TCore::DropChannels()
{
    // The keys are copied first because the disconnected handler edits FChannels.
    const QList<QWebSocket *> sockets = FChannels.keys();
    for (QWebSocket *socket : sockets)
        socket->abort();
}

TStandinFarmServer::TStandinFarmServer(TStandinOptions AOptions)
    : FOptions(std::move(AOptions)), FShared(std::make_shared<TShared>())
{
    FShared->Service.SetVerdict(FOptions.VerdictKind, FOptions.VerdictWithMprId);
    FShared->Service.SetLanguage(FOptions.Language);
    // Failures from the options are normalised the same way as those set later; without a sink,
    // lines go to standard output.
    FShared->Log = FOptions.Log ? FOptions.Log : TStandinLogSink(PrintToStdout);
    for (const auto &[path, failure] : std::as_const(FOptions.Failures))
        FShared->Failures.insert(StandinFailurePath(path), failure);
}

TStandinFarmServer::~TStandinFarmServer()
{
    Stop();
}

bool TStandinFarmServer::Start(QString *AError)
{
    // A second Start does nothing and reports success.
    if (FThread)
        return true;
    FThread = new QThread();
    FThread->setObjectName(QStringLiteral("StandinFarmServer"));
    FCore = new TCore(FShared);
    FCore->moveToThread(FThread);
    // The core is deleted on its own thread once that thread finishes.
    QObject::connect(FThread, &QThread::finished, FCore, &QObject::deleteLater);
    FThread->start();
    QString error;
    quint16 port = 0;
    QMetaObject::invokeMethod(
        FCore, [&] { error = FCore->Listen(FOptions, port); }, Qt::BlockingQueuedConnection);
    if (!error.isEmpty()) {
        Stop();
        if (AError)
            *AError = error;
        return false;
    }
    FPort = port;
    return true;
}

void TStandinFarmServer::Stop()
{
    if (!FThread)
        return;
    // Shutdown runs on the core's thread, where its sockets live, before the thread is asked to
    // quit.
    QMetaObject::invokeMethod(
        FCore, [core = FCore] { core->Shutdown(); }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    // FCore is cleared, not deleted: the finished connection made in Start takes care of it.
    FCore = nullptr;
}

QString TStandinFarmServer::ServerUrl() const
{
    // Always the loopback address, matching where Listen binds.
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(IsTls() ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(FPort);
}

QString TStandinFarmServer::RestUrl(const QString &APath) const
{
    // APath is appended as given, unlike failure paths, so a missing leading slash is not added.
    return ServerUrl() + QLatin1StringView(KStandinRestRoot) + APath;
}

QList<TStandinRequest> TStandinFarmServer::Requests() const
{
    // Returns a copy taken under the lock, so callers can read it while the server keeps
    // recording.
    QMutexLocker lock(&FShared->Mutex);
    return FShared->Requests;
}

QList<TStandinFrame> TStandinFarmServer::Frames() const
{
    QMutexLocker lock(&FShared->Mutex);
    return FShared->Frames;
}

void TStandinFarmServer::ClearLog()
{
    QMutexLocker lock(&FShared->Mutex);
    // Sequence numbers keep counting after a clear.
    FShared->Requests.clear();
    FShared->Frames.clear();
}

void TStandinFarmServer::SetFailure(const QString &APath, const TStandinFailure &AFailure)
{
    QMutexLocker lock(&FShared->Mutex);
    // Replaces any failure already set for the same normalised path.
    FShared->Failures.insert(StandinFailurePath(APath), AFailure);
}

void TStandinFarmServer::ClearFailures()
{
    QMutexLocker lock(&FShared->Mutex);
    FShared->Failures.clear();
}

void TStandinFarmServer::ReleaseHeld()
{
    // Does nothing before Start or after Stop; otherwise it waits until every held action whose
    // context still exists has run.
    if (FCore)
        QMetaObject::invokeMethod(
            FCore, [core = FCore] { core->ReleaseHeld(); }, Qt::BlockingQueuedConnection);
}

void TStandinFarmServer::SetVerdict(int AKind, bool AWithMprId)
{
    QMutexLocker lock(&FShared->Mutex);
    // Takes effect on the next request, which reads the service under the same lock.
    FShared->Service.SetVerdict(AKind, AWithMprId);
}

void TStandinFarmServer::SetLanguage(const QString &AIsoCode)
{
    QMutexLocker lock(&FShared->Mutex);
    FShared->Service.SetLanguage(AIsoCode);
}

QList<qint32> TStandinFarmServer::Racks(qint64 AMprId) const
{
    QMutexLocker lock(&FShared->Mutex);
    return FShared->Service.Racks(AMprId);
}

void TStandinFarmServer::Push(const QString &AChannel, const QString &AMessage)
{
    // The channel and message are copied into the call, which returns once the frames have been
    // handed to the sockets.
    if (FCore)
        QMetaObject::invokeMethod(
            FCore, [core = FCore, AChannel, AMessage] { core->Push(AChannel, AMessage); },
            Qt::BlockingQueuedConnection);
}

void TStandinFarmServer::DropChannels()
{
    // Aborts the sockets without a closing handshake, so clients see the connection lost.
    if (FCore)
        QMetaObject::invokeMethod(
            FCore, [core = FCore] { core->DropChannels(); }, Qt::BlockingQueuedConnection);
}
