#pragma once

#include "StandinFarmService.h"

#include <QObject>

#include <functional>

class QTcpSocket;

// One HTTP/1.1 connection of the stand-in, on the server's thread. It reads requests whose
// bodies carry a Content-Length (kept alive and pipelined requests are answered in order, one
// at a time), answers with a Content-Length, and offers websocket upgrade requests to its owner
// while their bytes are still unread, so the websocket server can read the handshake itself.
// It deletes itself when the connection ends.
class TStandinHttpConnection : public QObject
{
public:
    // Takes the socket over.
    TStandinHttpConnection(QTcpSocket *ASocket, int AId, QObject *AParent);

    int Id() const { return FId; }
    int RemotePort() const { return FRemotePort; }

    // A complete request. The owner answers it with Send or Drop, at once or later; no further
    // request is read until then.
    std::function<void(TStandinHttpConnection *, const TStandinServiceRequest &)> OnRequest;
    // An upgrade request (head only, still unread); true when the owner took the socket with
    // TakeSocket. Otherwise it goes on as an ordinary request.
    std::function<bool(TStandinHttpConnection *, const TStandinServiceRequest &)> OnUpgrade;
    // A request that could not be read was refused with this status; the connection closes.
    std::function<void(TStandinHttpConnection *, int, const QString &)> OnRefused;

    // Answers the request that waits; the body is left out for HEAD.
    void Send(const TStandinServiceReply &AReply);
    // Closes the connection without an answer.
    void Drop();
    // Gives up the socket, its unread bytes included; the connection deletes itself.
    QTcpSocket *TakeSocket();

    static QByteArray ReasonPhrase(int AStatus);

    // Limits on what one request may send.
    static constexpr qsizetype MaxHeadSize = 64 * 1024;
    static constexpr qint64 MaxBodySize = qint64(1) << 30;

private:
    void ReadRequests();
    // Parses the request line and headers into FPending; false after it has refused the request.
    bool ParseHead(const QByteArray &AHead);
    // Answers a request that cannot be read and closes the connection.
    void Refuse(int AStatus, const QString &AText);
    void Write(const TStandinServiceReply &AReply, bool AWithBody, bool AClose);

    QTcpSocket *FSocket;
    int FId;
    int FRemotePort;
    // A request was handed to the owner and waits for its answer.
    bool FWaiting = false;
    bool FClosing = false;
    // The head of the request being read, parsed once while its body arrives.
    qsizetype FHeadLength = -1;
    qint64 FContentLength = 0;
    bool FKeepAlive = true;
    bool FExpectContinue = false;
    bool FContinueSent = false;
    TStandinServiceRequest FPending;
    // Of the request that waits for its answer.
    bool FAnswerKeepAlive = true;
    bool FAnswerHead = false;
};
