#pragma once

#include "StandinFarmService.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <functional>
#include <memory>

class QThread;

// How the server fails the requests to one path, instead of its normal answer.
struct TStandinFailure
{
    // Answer with this status (and Body, or the status text when empty); 0 keeps the normal answer.
    int Status = 0;
    QByteArray Body = {};
    // Wait this long before answering.
    int DelayMs = 0;
    // Wait until ReleaseHeld before answering.
    bool Hold = false;
    // Close the connection instead of answering.
    bool Drop = false;
    // How many requests it applies to; 0 or less: every request until cleared.
    int Times = -1;
};

// One HTTP request as it arrived, with the status it was answered with.
struct TStandinRequest
{
    // Order among all requests and push-channel frames.
    qint64 Seq = 0;
    QDateTime Time;
    // 1 for the first connection accepted, 2 for the next ...
    int Connection = 0;
    int RemotePort = 0;
    QString Method;
    QString Path;
    // Without "?", as sent.
    QString Query;
    QList<QPair<QString, QString>> Headers;
    QByteArray Body = {};
    // 0 when the connection was dropped, 101 for an accepted websocket upgrade.
    int Status = 0;

    // The first header of that name (any letter case); empty when absent.
    QString Header(const QString &AName) const;
};

enum class TStandinFrameKind { Opened, Received, Sent, Closed };

// One event of the push channel.
struct TStandinFrame
{
    qint64 Seq = 0;
    QDateTime Time;
    // 1 for the first websocket accepted, 2 for the next ...
    int Channel = 0;
    TStandinFrameKind Kind = TStandinFrameKind::Received;
    // The text frame; "<binary N bytes>" for a binary one; empty for Opened and Closed.
    QString Text;
    // Of Opened: the request path and the sub-protocol agreed on.
    QString Path;
    QString Subprotocol;
};

// Receives each printed log line (several lines for a request); by default standard output.
using TStandinLogSink = std::function<void(const QString &ALine)>;

struct TStandinOptions
{
    // 0: the OS picks.
    quint16 Port = 0;
    // TLS on the one port when a certificate is given.
    QSslCertificate Certificate;
    QSslKey Key;
    // The upload's verdict: kind 0, 1 or 4, with or without the MPR id.
    int VerdictKind = 0;
    bool VerdictWithMprId = true;
    // The user's language that the login names.
    QString Language = QStringLiteral("nl");
    // Failures by path, relative to the REST root ("/vms") or absolute ("/restapi" for the push channel).
    QList<QPair<QString, TStandinFailure>> Failures;
    TStandinLogSink Log;
};

// The stand-in farm server: the REST paths under "/restapi/V1" and the push channel on
// "/restapi", on one port of 127.0.0.1, served from a thread of its own so that a client on the
// caller's thread may block on it. It prints every request and frame and keeps them all for
// the caller. Every method is safe to call from any thread but the server's own.
class TStandinFarmServer
{
public:
    explicit TStandinFarmServer(TStandinOptions AOptions = TStandinOptions());
    ~TStandinFarmServer();
    TStandinFarmServer(const TStandinFarmServer &) = delete;
    TStandinFarmServer &operator=(const TStandinFarmServer &) = delete;

    // Listens; false with AError when the port cannot be had or TLS cannot be set up.
    bool Start(QString *AError = nullptr);
    // Closes every connection and the port; also done by the destructor.
    void Stop();

    quint16 Port() const { return FPort; }
    bool IsTls() const { return !FOptions.Certificate.isNull(); }
    // "http://127.0.0.1:PORT" (https with TLS): what the client's "/server:" takes.
    QString ServerUrl() const;
    // The URL of a REST path: ServerUrl() + "/restapi/V1" + APath.
    QString RestUrl(const QString &APath) const;

    QList<TStandinRequest> Requests() const;
    QList<TStandinFrame> Frames() const;
    void ClearLog();

    // APath relative to the REST root ("/vms") or absolute ("/restapi"); replaces an earlier one.
    void SetFailure(const QString &APath, const TStandinFailure &AFailure);
    void ClearFailures();
    // Answers every request that waits for a held failure.
    void ReleaseHeld();

    void SetVerdict(int AKind, bool AWithMprId);
    void SetLanguage(const QString &AIsoCode);
    // The current rack numbers of a milk recording; empty when it does not exist.
    QList<qint32> Racks(qint64 AMprId) const;

    // Pushes a channel event to every websocket subscribed to AChannel.
    void Push(const QString &AChannel, const QString &AMessage);
    // Closes every websocket, as a server going away does.
    void DropChannels();

private:
    // The state both threads touch, under one mutex.
    struct TShared;
    // Lives on the server's thread.
    class TCore;

    TStandinOptions FOptions;
    std::shared_ptr<TShared> FShared;
    QThread *FThread = nullptr;
    TCore *FCore = nullptr;
    quint16 FPort = 0;
};

// The full path a failure applies to.
QString StandinFailurePath(const QString &APath);
