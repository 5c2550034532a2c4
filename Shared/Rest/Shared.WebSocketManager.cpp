/*
 * Keeps one process-wide websocket push channel to the server open, resubscribes its channels
 * after every connect, and routes pushed channel messages to the registered handlers.
 * TWebSocketClient owns the socket and a watchdog timer that reopens dropped or stalled
 * connections. TWSPClient turns incoming JSON-RPC frames into a session id and channel events, and
 * wraps outgoing subscribe, unsubscribe and message requests. TWebSocketManager links both to the
 * callback registry: socket signals go through the client's callbacks to the protocol client and
 * then to the manager's WSPClient handlers. Subscriptions, connection events and singleton
 * creation take the recursive unit lock first and the registry's lock inside it, always in that
 * order.
 */
#include "Shared.WebSocketManager.h"

#include "Base64Lines.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QNetworkRequest>
#include <QRecursiveMutex>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include <nlohmann/json.hpp>

#include <atomic>
#include <exception>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

// Handler failures are warnings; failed handshakes are quiet unless switched on:
// QT_LOGGING_RULES="velmora.channel.info=true".
Q_LOGGING_CATEGORY(lcChannel, "velmora.channel", QtWarningMsg)

// The sub-protocol token of the server's channel protocol.
const QString KChannelSubprotocol = u"esegece.com"_s;
// This interval is the retry delay after a drop and also the stall check: an attempt found neither
// connected nor unconnected on two ticks in a row is reopened, so it gets 5 to 10 seconds.
constexpr int KWatchDogIntervalMs = 5000;

// The unit lock: it guards the connection events, subscribing and unsubscribing, the
// connect and disconnect handlers and the creation of the singleton. It lives for the
// whole process, so it outlives the singleton's last use.
QRecursiveMutex &UnitLock()
{
    // A function-local static is built on first use with thread-safe initialisation. It is
    // recursive so a connect event, invoked while this lock is held, can call Subscribe or
    // Unsubscribe on the same thread without deadlocking.
    static QRecursiveMutex lock;
    return lock;
}

// The atomic pointer lets Instance return without locking once the manager exists. It is written
// only under the unit lock.
std::atomic<std::shared_ptr<IWebSocketManager>> GInstance;

std::string ToUtf8(const QString &AText)
{
    return AText.toUtf8().toStdString();
}

QString FromUtf8(const std::string &AText)
{
    // Passing the size keeps any embedded NUL characters instead of stopping at the first one.
    return QString::fromUtf8(AText.data(), qsizetype(AText.size()));
}

// Holds the registry's lock for one scope.
class TRegistryLock
{
public:
    // The shared_ptr keeps the registry alive for the scope, and the destructor unlocks even when
    // an exception leaves the scope. Copying is deleted so each Lock is matched by exactly one
    // Unlock.
    explicit TRegistryLock(std::shared_ptr<ICallBackManager> ARegistry) : FRegistry(std::move(ARegistry))
    {
        FRegistry->Lock();
    }
    ~TRegistryLock() { FRegistry->Unlock(); }
    TRegistryLock(const TRegistryLock &) = delete;
    TRegistryLock &operator=(const TRegistryLock &) = delete;
    ICallBackManager *operator->() const { return FRegistry.get(); }

private:
    std::shared_ptr<ICallBackManager> FRegistry;
};

} // namespace

// The websocket connection with its watchdog: while active, a dropped or failed connection
// is tried again every interval, without limit. Its callbacks run on the main thread.
class TWebSocketClient
{
public:
    // Host, Port, Parameters and the TLS settings are read at every Open, so a change takes effect
    // at the next reopen, whether it comes from the watchdog or from SetActive(true).
    QString Host;
    int Port = 80;
    // The resource path; a leading "/" is added when missing.
    QString Parameters;
    bool TLS = false;
    QSsl::SslProtocol TLSVersion = QSsl::SecureProtocols;

    std::function<void()> OnConnect;
    std::function<void()> OnDisconnect;
    std::function<void(const QString &)> OnMessage;

    // Each connection uses the socket or the timer as its context object, so the lambdas are cut
    // off when those members are destroyed.
    TWebSocketClient()
    {
        FWatchDog.setInterval(KWatchDogIntervalMs);
        QObject::connect(&FWatchDog, &QTimer::timeout, &FWatchDog, [this] { WatchDogTick(); });
        QObject::connect(&FSocket, &QWebSocket::connected, &FSocket, [this] { SocketConnected(); });
        QObject::connect(&FSocket, &QWebSocket::disconnected, &FSocket, [this] { SocketDown(); });
        // Both this handler and the disconnected signal call SocketDown. A second call finds
        // FConnected already false and only restarts the watchdog, so OnDisconnect fires once per
        // drop.
        QObject::connect(&FSocket, &QWebSocket::stateChanged, &FSocket, [this](QAbstractSocket::SocketState AState) {
            if (AState == QAbstractSocket::UnconnectedState)
                SocketDown();
        });
        QObject::connect(&FSocket, &QWebSocket::textMessageReceived, &FSocket, [this](const QString &AMessage) {
            if (OnMessage)
                OnMessage(AMessage);
        });
        // Certificate errors are never ignored: the handshake fails and the watchdog retries.
        QObject::connect(&FSocket, &QWebSocket::sslErrors, &FSocket, [](const QList<QSslError> &AErrors) {
            for (const QSslError &error : AErrors)
                qCInfo(lcChannel) << "TLS verification failed:" << error.errorString();
        });
        // Every refused or failed handshake, for whoever switches the category on.
        QObject::connect(&FSocket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &FSocket,
                         [this](QAbstractSocket::SocketError) {
                             qCInfo(lcChannel).noquote() << "connecting to" << FOpenedUrl.toString(QUrl::RemoveUserInfo)
                                                         << "failed:" << FSocket.errorString();
                         });
    }

    ~TWebSocketClient()
    {
        // The signals are cut first so the abort below cannot call SocketDown and its callbacks
        // while the object is being destroyed.
        QObject::disconnect(&FSocket, nullptr, nullptr, nullptr);
        FWatchDog.stop();
        FSocket.abort();
    }

    TWebSocketClient(const TWebSocketClient &) = delete;
    TWebSocketClient &operator=(const TWebSocketClient &) = delete;

    bool Active() const { return FActive; }
    bool Connected() const { return FConnected; }

    void SetActive(bool AValue)
    {
        if (AValue) {
            // Calling again with the same URL and TLS settings while an attempt or connection is
            // running keeps it. A changed host, port, path or TLS setting makes Open abort and
            // reconnect; for example, port 80 changing to 81 reconnects.
            const bool sameTarget = FOpenedUrl == TargetUrl() && FOpenedTLS == TLS && FOpenedTLSVersion == TLSVersion;
            if (FActive && sameTarget && FSocket.state() != QAbstractSocket::UnconnectedState)
                return;
            FActive = true;
            FWatchDog.start();
            Open();
        } else {
            // FActive is cleared before closing so SocketDown does not restart the watchdog. Close
            // sends a close frame on a live connection, while abort drops a pending attempt at
            // once.
            FActive = false;
            FWatchDog.stop();
            if (FSocket.state() == QAbstractSocket::ConnectedState)
                FSocket.close();
            else
                FSocket.abort();
        }
    }

    void SendText(const QString &AText)
    {
        // Sending while disconnected drops the message; channels are subscribed again on connect.
        if (FConnected)
            FSocket.sendTextMessage(AText);
    }

private:
    QUrl TargetUrl() const
    {
        QUrl url;
        url.setScheme(TLS ? u"wss"_s : u"ws"_s);
        url.setHost(Host);
        url.setPort(Port);
        QString resource = Parameters;
        if (!resource.startsWith(u'/'))
            resource.prepend(u'/');
        const qsizetype query = resource.indexOf(u'?');
        if (query >= 0) {
            url.setPath(resource.left(query));
            url.setQuery(resource.mid(query + 1));
        } else {
            url.setPath(resource);
        }
        return url;
    }

    // Any running attempt is aborted first. The target opened here is recorded so SetActive can
    // compare against it.
    void Open()
    {
        if (FSocket.state() != QAbstractSocket::UnconnectedState)
            FSocket.abort();
        FStuck = false;
        FOpenedUrl = TargetUrl();
        FOpenedTLS = TLS;
        FOpenedTLSVersion = TLSVersion;
        if (TLS) {
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setProtocol(TLSVersion);
            // The peer certificate must verify against the default CA set. The TLS configuration
            // is applied only for wss.
            configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
            // A certificate that does not verify stops the handshake at once, with an alert
            // to the server, instead of after a completed handshake.
            configuration.setHandshakeMustInterruptOnError(true);
            FSocket.setSslConfiguration(configuration);
        }
        QWebSocketHandshakeOptions options;
        // The server's channel sub-protocol is offered during the handshake.
        options.setSubprotocols({KChannelSubprotocol});
        FSocket.open(QNetworkRequest(FOpenedUrl), options);
    }

    void WatchDogTick()
    {
        if (!FActive)
            return;
        switch (FSocket.state()) {
        case QAbstractSocket::ConnectedState:
            // A live connection resets the stall mark so the stall count starts again after a
            // later drop.
            FStuck = false;
            break;
        case QAbstractSocket::UnconnectedState:
            Open();
            break;
        default:
            // An attempt that is still not through after a whole interval is started afresh.
            if (FStuck)
                Open();
            else
                FStuck = true;
            break;
        }
    }

    void SocketConnected()
    {
        FConnected = true;
        FStuck = false;
        if (OnConnect)
            OnConnect();
    }

    // Restarting the timer moves the next tick to a full interval from now.
    void SocketDown()
    {
        // The next attempt comes one whole interval after the drop or the failure.
        if (FActive)
            FWatchDog.start();
        if (!FConnected)
            return;
        FConnected = false;
        if (OnDisconnect)
            OnDisconnect();
    }

    QWebSocket FSocket;
    QTimer FWatchDog;
    QUrl FOpenedUrl;
    bool FOpenedTLS = false;
    QSsl::SslProtocol FOpenedTLSVersion = QSsl::SecureProtocols;
    bool FActive = false;
    bool FConnected = false;
    bool FStuck = false;
};

// The channel protocol over a websocket client: JSON-RPC 2.0 text frames. Frames it cannot
// use (not JSON, members missing or of the wrong type, unknown methods) are ignored.
class TWSPClient
{
public:
    // Level 0 sends no "qos" member; the other levels are sent by name.
    enum class TQoS { qosLevel0, qosLevel1, qosLevel2 };

    TQoS QoS = TQoS::qosLevel0;

    std::function<void()> OnConnect;
    std::function<void()> OnDisconnect;
    std::function<void(const QString &, const QString &)> OnEvent;

    // The websocket client must outlive this object. The destructor clears the callbacks set here
    // so the client never calls into a destroyed protocol client. The session id is cleared on
    // every connect and every drop, so an id is never carried over from an earlier connection.
    explicit TWSPClient(TWebSocketClient *AClient) : FClient(AClient)
    {
        FClient->OnConnect = [this] {
            FGuid.clear();
            if (OnConnect)
                OnConnect();
        };
        FClient->OnDisconnect = [this] {
            FGuid.clear();
            if (OnDisconnect)
                OnDisconnect();
        };
        FClient->OnMessage = [this](const QString &AMessage) { Receive(AMessage); };
    }

    ~TWSPClient()
    {
        FClient->OnConnect = nullptr;
        FClient->OnDisconnect = nullptr;
        FClient->OnMessage = nullptr;
    }

    TWSPClient(const TWSPClient &) = delete;
    TWSPClient &operator=(const TWSPClient &) = delete;

    QString Guid() const { return FGuid; }
    void ClearGuid() { FGuid.clear(); }

    void Subscribe(const QString &AChannel) { SendChannelRequest("sgc@subscribe", AChannel); }
    void UnSubscribe(const QString &AChannel) { SendChannelRequest("sgc@unsubscribe", AChannel); }

    void WriteData(const QString &AText)
    {
        // Example with QoS 2 and text "abc": params {"message":"abc","qos":"qosLevel2"}.
        // ordered_json keeps insertion order, so the frame's keys go out as jsonrpc, method,
        // params, id.
        json params = {{"message", ToUtf8(AText)}};
        if (QoS != TQoS::qosLevel0)
            params["qos"] = QoS == TQoS::qosLevel1 ? "qosLevel1" : "qosLevel2";
        Send({{"jsonrpc", "2.0"}, {"method", "sgc@message"}, {"params", params}, {"id", NewId()}});
    }

private:
    // Request ids come from the callback registry's id source.
    static std::string NewId() { return ToUtf8(CallBackManager()->NewCallBackId()); }

    void SendChannelRequest(const char *AMethod, const QString &AChannel)
    {
        // Channel requests carry an empty "message" member.
        Send({{"jsonrpc", "2.0"},
              {"method", AMethod},
              {"params", {{"channel", ToUtf8(AChannel)}, {"message", ""}}},
              {"id", NewId()}});
    }

    void Send(const json &AMessage) { FClient->SendText(FromUtf8(AMessage.dump())); }

    // The returned pointer points into AObject and stays valid only while AObject lives. It is
    // null when the member is missing or is not a string.
    static const std::string *StringMember(const json &AObject, const char *AName)
    {
        const auto it = AObject.find(AName);
        return it != AObject.end() && it->is_string() ? it->get_ptr<const std::string *>() : nullptr;
    }

    void Receive(const QString &AFrame)
    {
        // Without a callback and with exceptions off, malformed text comes back as a discarded
        // value instead of throwing.
        const json message = json::parse(ToUtf8(AFrame), nullptr, false);
        if (message.is_discarded() || !message.is_object())
            return;
        const auto result = message.find("result");
        if (result == message.end() || !result->is_object())
            return;
        const std::string *method = StringMember(*result, "method");
        if (!method)
            return;
        // Example: {"result":{"method":"sgc@session","message":"abc"}} sets the guid to "abc". A
        // session frame whose message member is not a string leaves the guid unchanged.
        if (*method == "sgc@session") {
            if (const std::string *id = StringMember(*result, "message"))
                FGuid = FromUtf8(*id);
        } else if (*method == "sgc@event") {
            const std::string *channel = StringMember(*result, "channel");
            const std::string *text = StringMember(*result, "message");
            if (channel && text && OnEvent)
                OnEvent(FromUtf8(*channel), FromUtf8(*text));
        } else if (*method == "sgc@pubrec") {
            // The second step of a QoS-2 exchange: release the message the server recorded.
            const json *id = nullptr;
            // The top-level id is preferred and the one inside result is the fallback. The id is
            // echoed back unchanged, but only when it is a string or a number.
            if (const auto top = message.find("id"); top != message.end())
                id = &*top;
            else if (const auto inner = result->find("id"); inner != result->end())
                id = &*inner;
            if (id && (id->is_string() || id->is_number()))
                Send({{"jsonrpc", "2.0"},
                      {"method", "sgc@pubrel"},
                      {"params", {{"channel", ""}, {"message", ""}}},
                      {"id", *id}});
        }
    }

    TWebSocketClient *FClient;
    QString FGuid;
};

// FWebSocketClient is declared before FWSPClient, so it exists when TWSPClient's constructor
// writes its callbacks into it. Every WriteData from this manager uses QoS 2.
TWebSocketManager::TWebSocketManager()
    : FWebSocketClient(std::make_unique<TWebSocketClient>()),
      FWSPClient(std::make_unique<TWSPClient>(FWebSocketClient.get()))
{
    FWSPClient->QoS = TWSPClient::TQoS::qosLevel2;
    FWSPClient->OnConnect = [this] { WSPClientConnect(); };
    FWSPClient->OnDisconnect = [this] { WSPClientDisconnect(); };
    FWSPClient->OnEvent = [this](const QString &AChannel, const QString &AText) { WSPClientEvent(AChannel, AText); };
}

TWebSocketManager::~TWebSocketManager()
{
    // The protocol client goes first because its destructor writes into the websocket client.
    FWSPClient.reset();
    FWebSocketClient.reset();
}

// Double-checked creation: a lock-free load serves the common case, and the second load under the
// lock stops two threads from both creating a manager.
std::shared_ptr<IWebSocketManager> TWebSocketManager::Instance()
{
    std::shared_ptr<IWebSocketManager> instance = GInstance.load();
    if (instance)
        return instance;
    QMutexLocker locker(&UnitLock());
    instance = GInstance.load();
    if (!instance) {
        // Its socket and watchdog belong to the creating thread: the main thread in this program.
        instance = std::make_shared<TWebSocketManager>();
        GInstance.store(instance);
    }
    return instance;
}

void TWebSocketManager::ReleaseInstance()
{
    // The reference is moved out under the lock. If it was the last one, the manager is destroyed
    // when this variable leaves the function, after the lock has been released.
    std::shared_ptr<IWebSocketManager> released;
    {
        QMutexLocker locker(&UnitLock());
        released = GInstance.exchange(nullptr);
    }
}

void TWebSocketManager::Connect(const QString &AHost, int APort, const QString &AParameters,
                                TIdentificationMessageFunc AIdentificationMessage, bool AUseTLS)
{
    // The identification function is kept and called again after every reconnect in
    // WSPClientConnect.
    FIdentificationMessage = std::move(AIdentificationMessage);
    FWebSocketClient->Host = AHost;
    FWebSocketClient->Port = APort;
    FWebSocketClient->Parameters = AParameters;
    FWebSocketClient->TLS = AUseTLS;
    if (AUseTLS)
        FWebSocketClient->TLSVersion = QSsl::TlsV1_3;
    FWebSocketClient->SetActive(true);
}

void TWebSocketManager::Disconnect()
{
    FWebSocketClient->SetActive(false);
    // The guid is cleared at once instead of waiting for the asynchronous close to report the
    // drop.
    FWSPClient->ClearGuid();
}

void TWebSocketManager::AddConnectionEvents(const TNotifyEvent &AOnConnect, const TNotifyEvent &AOnDisconnect)
{
    QMutexLocker locker(&UnitLock());
    // Each list is created on first use. An unassigned event is skipped, so one of the two may be
    // left empty.
    if (AOnConnect.Assigned()) {
        if (!FConnectEvents)
            FConnectEvents = std::make_unique<TMulticastEvent<QObject *>>();
        FConnectEvents->Add(AOnConnect);
    }
    if (AOnDisconnect.Assigned()) {
        if (!FDisconnectEvents)
            FDisconnectEvents = std::make_unique<TMulticastEvent<QObject *>>();
        FDisconnectEvents->Add(AOnDisconnect);
    }
}

void TWebSocketManager::RemoveConnectionEvents(const TNotifyEvent &AOnConnect, const TNotifyEvent &AOnDisconnect)
{
    QMutexLocker locker(&UnitLock());
    if (AOnConnect.Assigned() && FConnectEvents)
        FConnectEvents->Remove(AOnConnect);
    if (AOnDisconnect.Assigned() && FDisconnectEvents)
        FDisconnectEvents->Remove(AOnDisconnect);
}

void TWebSocketManager::Subscribe(const QString &AChannel, const TWebSocketCallBackProc &AHandler)
{
    // An empty channel name is ignored, both here and in Unsubscribe.
    if (AChannel.isEmpty())
        return;
    QMutexLocker locker(&UnitLock());
    // Watched before the registry watches it too, so this runs first on destruction and
    // still sees which channels the object's handlers held.
    if (QObject *receiver = AHandler.Receiver(); receiver && !FWatched.contains(receiver)) {
        FWatched.insert(receiver);
        connect(
            receiver, &QObject::destroyed, this, [this, receiver] { ReceiverDestroyed(receiver); },
            Qt::DirectConnection);
    }
    TRegistryLock registry(CallBackManager());
    // The server request is sent only when the channel goes from no handler to at least one. A
    // second handler on the same channel sends nothing, and so does a registration the registry
    // did not keep. If the socket is down the request is dropped, but WSPClientConnect subscribes
    // the channel on the next connect.
    const bool known = registry->HasChannel(AChannel);
    registry->RegisterCallBack(AChannel, AHandler);
    if (!known && registry->HasChannel(AChannel))
        FWSPClient->Subscribe(AChannel);
}

void TWebSocketManager::Unsubscribe(const QString &AChannel, const TWebSocketCallBackProc &AHandler)
{
    if (AChannel.isEmpty())
        return;
    QMutexLocker locker(&UnitLock());
    TRegistryLock registry(CallBackManager());
    const bool known = registry->HasChannel(AChannel);
    registry->UnregisterCallBack(AChannel, AHandler);
    // Mirrors Subscribe: unsubscribe is sent only when the last handler of a channel is gone.
    if (known && !registry->HasChannel(AChannel))
        FWSPClient->UnSubscribe(AChannel);
}

void TWebSocketManager::ReceiverDestroyed(const QObject *AReceiver)
{
    // Runs inside the object's destructor: nothing may escape.
    try {
        QMutexLocker locker(&UnitLock());
        // The object leaves the watched set so a new object created at the same address is watched
        // again.
        FWatched.remove(AReceiver);
        TRegistryLock registry(CallBackManager());
        // The channel list is taken before unregistering, so channels left without a handler can
        // be found afterwards and unsubscribed.
        const QStringList channels = registry->GetChannels();
        registry->UnregisterObject(AReceiver);
        for (const QString &channel : channels)
            if (!registry->HasChannel(channel))
                FWSPClient->UnSubscribe(channel);
    } catch (const std::exception &error) {
        qCWarning(lcChannel) << "removing a destroyed handler failed:" << error.what();
    }
}

void TWebSocketManager::SendData(const QString &AText)
{
    // Base64 output is ASCII, so a Latin-1 conversion keeps every byte.
    FWSPClient->WriteData(QString::fromLatin1(Base64Lines::EncodeToByteArray(AText.toUtf8())));
}

QString TWebSocketManager::NewCallBackId()
{
    return CallBackManager()->NewCallBackId();
}

QString TWebSocketManager::GetClientGuid()
{
    // The last session id is hidden once the client is inactive.
    return FWebSocketClient->Active() ? FWSPClient->Guid() : QString();
}

void TWebSocketManager::WSPClientConnect()
{
    // Only std::exception is caught and logged here; the same holds for the disconnect and event
    // handlers.
    try {
        QMutexLocker locker(&UnitLock());
        // Every channel that still has a handler, then the identification, then the events.
        const QStringList channels = CallBackManager()->GetChannels();
        for (const QString &channel : channels)
            FWSPClient->Subscribe(channel);
        if (FIdentificationMessage)
            FWSPClient->WriteData(FIdentificationMessage());
        if (FConnectEvents)
            FConnectEvents->Invoke(this);
        emit Connected();
    } catch (const std::exception &error) {
        qCWarning(lcChannel) << "connect handler failed:" << error.what();
    }
}

void TWebSocketManager::WSPClientDisconnect()
{
    try {
        QMutexLocker locker(&UnitLock());
        if (FDisconnectEvents)
            FDisconnectEvents->Invoke(this);
        emit Disconnected();
    } catch (const std::exception &error) {
        qCWarning(lcChannel) << "disconnect handler failed:" << error.what();
    }
}

void TWebSocketManager::WSPClientEvent(const QString &AChannel, const QString &AText)
{
    try {
        // Dispatch takes no unit lock; the handlers are reached through the registry alone.
        CallBackManager()->DoCallBack(AChannel, AText);
    } catch (const std::exception &error) {
        qCWarning(lcChannel) << "channel handler failed:" << error.what();
    }
}

std::shared_ptr<IWebSocketManager> WebSocketManager()
{
    return TWebSocketManager::Instance();
}
