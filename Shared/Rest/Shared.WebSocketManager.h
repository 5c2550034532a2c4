#pragma once

// The websocket push channel: connection with watchdog, subscriptions, identification.

#include "MethodPointer.h"
#include "Shared.CallBackManager.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

// Returns the text the client announces itself with after every (re)connect.
using TIdentificationMessageFunc = std::function<QString()>;

// The client's websocket push channel to the server. Main thread only: the connection's
// events are handled there, and so are all callers in this program. A QObject, so widgets
// connect to its Connected and Disconnected signals.
class IWebSocketManager : public QObject
{
    Q_OBJECT
public:
    // The sender is the manager.
    using TNotifyEvent = ::TNotifyEvent;

    ~IWebSocketManager() override = default;

    // Connects to ws://AHost:APort/AParameters (wss:// with TLS 1.3 when AUseTLS) and keeps
    // reconnecting every 5 seconds after a drop or a failed attempt until Disconnect.
    virtual void Connect(const QString &AHost, int APort, const QString &AParameters,
                         TIdentificationMessageFunc AIdentificationMessage, bool AUseTLS) = 0;
    virtual void Disconnect() = 0;
    // The events fire on the main thread with the manager as sender; connect events after every
    // (re)connect, once the channels are subscribed again and the identification is sent.
    virtual void AddConnectionEvents(const TNotifyEvent &AOnConnect, const TNotifyEvent &AOnDisconnect) = 0;
    virtual void RemoveConnectionEvents(const TNotifyEvent &AOnConnect, const TNotifyEvent &AOnDisconnect) = 0;
    // Registers the handler; the channel is subscribed on the server when it is new. Pushed
    // messages reach the handlers on the main thread. A handler whose object is a QObject is
    // unsubscribed by itself when that object is destroyed.
    virtual void Subscribe(const QString &AChannel, const TWebSocketCallBackProc &AHandler) = 0;
    // Unregisters the handler; the channel is unsubscribed when its last handler goes.
    virtual void Unsubscribe(const QString &AChannel, const TWebSocketCallBackProc &AHandler) = 0;
    // Sends the text's UTF-8 bytes as Base64 in CR LF-separated lines of 76 characters.
    virtual void SendData(const QString &AText) = 0;
    virtual QString NewCallBackId() = 0;
    // The connection id of the server's session message while active, else empty.
    virtual QString GetClientGuid() = 0;

signals:
    // Main thread, right after the connect events and the disconnect events.
    void Connected();
    void Disconnected();
};

class TWebSocketClient;
class TWSPClient;

class TWebSocketManager : public IWebSocketManager
{
    Q_OBJECT

public:
    TWebSocketManager();
    ~TWebSocketManager() override;

    // The process-wide manager, created on first use.
    static std::shared_ptr<IWebSocketManager> Instance();
    // Drops the unit's reference (unit shutdown), which deactivates the client.
    static void ReleaseInstance();

    void Connect(const QString &AHost, int APort, const QString &AParameters,
                 TIdentificationMessageFunc AIdentificationMessage, bool AUseTLS) override;
    void Disconnect() override;
    void AddConnectionEvents(const TNotifyEvent &AOnConnect, const TNotifyEvent &AOnDisconnect) override;
    void RemoveConnectionEvents(const TNotifyEvent &AOnConnect, const TNotifyEvent &AOnDisconnect) override;
    void Subscribe(const QString &AChannel, const TWebSocketCallBackProc &AHandler) override;
    void Unsubscribe(const QString &AChannel, const TWebSocketCallBackProc &AHandler) override;
    void SendData(const QString &AText) override;
    QString NewCallBackId() override;
    QString GetClientGuid() override;

private:
    // Called on the main thread by the protocol client.
    void WSPClientConnect();
    void WSPClientDisconnect();
    void WSPClientEvent(const QString &AChannel, const QString &AText);
    // Drops the handlers of a destroyed object and unsubscribes the channels left without one.
    void ReceiverDestroyed(const QObject *AReceiver);

    std::unique_ptr<TWebSocketClient> FWebSocketClient;
    std::unique_ptr<TWSPClient> FWSPClient;
    TIdentificationMessageFunc FIdentificationMessage;
    std::unique_ptr<TMulticastEvent<QObject *>> FConnectEvents;
    std::unique_ptr<TMulticastEvent<QObject *>> FDisconnectEvents;
    // The handlers' objects whose destruction this manager watches.
    QSet<const QObject *> FWatched;
};

// The accessor: TWebSocketManager::Instance().
std::shared_ptr<IWebSocketManager> WebSocketManager();
