#pragma once

#include <QList>
#include <QObject>
#include <QSsl>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

#include <functional>

class QWebSocket;
class QSslServer;
class QWebSocketServer;

// One text frame the stand-in received from a client, with the members it understood.
struct TChannelFrame
{
    int Connection = 0; // 1 for the first connection accepted, 2 for the next ...
    QString Method;
    QString Channel;
    QString Message;
    QString Qos;
    QString Id;
    QString Raw;
};

// The server side of the push channel's protocol on 127.0.0.1 and a port the OS picks:
// session message on connect, subscribe and unsubscribe confirmations, acknowledgements,
// pushed events and garbage on demand, dropped connections on demand, and a log of what
// it received. Runs on the thread that creates it; tests wait with WaitFor.
class TStandinChannelServer : public QObject
{
    Q_OBJECT

public:
    // Plain ws://.
    TStandinChannelServer();
    // wss:// with this certificate and key.
    TStandinChannelServer(const QSslCertificate &ACertificate, const QSslKey &AKey);
    ~TStandinChannelServer() override;

    bool Start();
    quint16 Port() const;

    // Whether a new connection gets a session message at once (default: yes).
    void SetSendSessionOnConnect(bool AValue) { FSendSessionOnConnect = AValue; }
    // Sends every open connection its session message; returns the id sent last.
    QString SendSession();
    // The id of the newest connection's session (made when the connection is accepted).
    QString SessionId() const { return FSessionIds.value(FSessionIds.size() - 1); }

    // Pushes an event to every open connection, subscribed or not.
    void SendEvent(const QString &AChannel, const QString &AMessage);
    void SendRaw(const QString &AFrame);
    void SendBinary(const QByteArray &AFrame);
    void DropConnections();

    int ConnectionsAccepted() const { return FSessionIds.size(); }
    int OpenConnections() const { return FClients.size(); }
    // Per accepted connection: the request target and the negotiated sub-protocol.
    QStringList RequestPaths() const { return FRequestPaths; }
    QStringList Subprotocols() const { return FSubprotocols; }
    // TLS handshakes that did not complete, such as those a client refused.
    int FailedHandshakes() const { return FFailedHandshakes; }
    // The protocol of every established TLS session.
    QList<QSsl::SslProtocol> TlsProtocols() const { return FTlsProtocols; }

    const QList<TChannelFrame> &Frames() const { return FFrames; }
    QList<TChannelFrame> FramesOf(const QString &AMethod) const;

    // Runs the event loop until ACondition holds or ATimeoutMs pass; returns ACondition().
    static bool WaitFor(const std::function<bool()> &ACondition, int ATimeoutMs = 10000);

private:
    void Accept();
    void Receive(QWebSocket *AClient, int AConnection, const QString &AFrame);
    void Reply(QWebSocket *AClient, const QString &AMethod, const QString &AMemberName, const QString &AMemberValue,
               const QString &AId);

    QWebSocketServer *FServer;
    QSslServer *FSslServer = nullptr;
    QList<QSsl::SslProtocol> FTlsProtocols;
    int FFailedHandshakes = 0;
    QList<QWebSocket *> FClients;
    QStringList FSessionIds;
    QStringList FRequestPaths;
    QStringList FSubprotocols;
    QList<TChannelFrame> FFrames;
    bool FSendSessionOnConnect = true;
};
