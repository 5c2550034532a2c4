/*
 * Reads HTTP/1.1 requests off one socket and writes their answers, one request at a time.
 * ReadRequests peeks for a complete head and parses it into FPending. It offers websocket upgrades
 * through OnUpgrade before consuming any bytes, then waits for the Content-Length body and hands
 * the request to OnRequest, setting FWaiting so nothing more is read. Send or Drop settle that
 * request, and Send queues another read for requests already buffered. Unreadable requests go
 * through Refuse, which answers and closes; the object deletes itself on disconnect, Drop or
 * TakeSocket.
 */
#include "StandinHttpConnection.h"

#include <QTcpSocket>

namespace {

bool HeaderHasToken(const QByteArray &AValue, const QByteArray &AToken)
{
    for (const QByteArray &part : AValue.split(','))
        if (part.trimmed().compare(AToken, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

TStandinHttpConnection::TStandinHttpConnection(QTcpSocket *ASocket, int AId, QObject *AParent)
    : QObject(AParent), FSocket(ASocket), FId(AId), FRemotePort(ASocket->peerPort())
{
    // Parenting the socket makes it die with the connection, and the disconnected signal schedules
    // that deletion.
    FSocket->setParent(this);
    connect(FSocket, &QTcpSocket::readyRead, this, &TStandinHttpConnection::ReadRequests);
    connect(FSocket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes may have arrived before the connection was made.
    QMetaObject::invokeMethod(this, &TStandinHttpConnection::ReadRequests, Qt::QueuedConnection);
}

QByteArray TStandinHttpConnection::ReasonPhrase(int AStatus)
{
    // Unknown statuses get the generic phrase "Status" rather than an empty one.
    switch (AStatus) {
    case 100:
        return "Continue";
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

void TStandinHttpConnection::ReadRequests()
{
    // FWaiting pauses the loop until the owner answers, FClosing ends it after a refusal or a
    // closing answer, and a null socket ends it after TakeSocket.
    while (FSocket && !FWaiting && !FClosing) {
        // A negative FHeadLength means the next request's head has not been parsed yet.
        if (FHeadLength < 0) {
            // Blank lines between requests are allowed.
            while (FSocket->bytesAvailable() >= 2 && FSocket->peek(2) == "\r\n")
                FSocket->skip(2);
            // Peeks rather than reads, so an upgrade can be handed over with its head unread.
            // MaxHeadSize plus 4 bytes are looked at, so a head of exactly MaxHeadSize still shows
            // its terminating blank line.
            const QByteArray peeked = FSocket->peek(qMin<qint64>(FSocket->bytesAvailable(), MaxHeadSize + 4));
            const qsizetype end = peeked.indexOf("\r\n\r\n");
            if (end < 0) {
                // Without a terminator the head is incomplete. It is refused only once more than
                // MaxHeadSize bytes are buffered; otherwise the next readyRead retries.
                if (peeked.size() > MaxHeadSize)
                    Refuse(431, QStringLiteral("The request head is larger than %1 bytes.").arg(MaxHeadSize));
                return;
            }
            if (!ParseHead(peeked.left(end)))
                return;
            // From here on the head is not parsed again; later calls only wait for the body.
            FHeadLength = end + 4;
            const bool upgrade = HeaderHasToken(FPending.Header("Connection"), "upgrade") &&
                                 FPending.Header("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
            // Returns at once when the owner took the socket, since FSocket is then null and this
            // object is scheduled for deletion.
            if (upgrade && OnUpgrade && OnUpgrade(this, FPending))
                return;
            // A refused upgrade ends the connection; websocket clients wait for that.
            if (upgrade)
                FKeepAlive = false;
        }
        // Nothing is consumed until the whole body is buffered: a 60-byte head with Content-Length
        // 1000 waits for 1060 bytes.
        if (FSocket->bytesAvailable() < FHeadLength + FContentLength) {
            // The interim 100 Continue goes out at most once per request, and only while the body
            // is still missing.
            if (FExpectContinue && !FContinueSent) {
                FContinueSent = true;
                FSocket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        FSocket->skip(FHeadLength);
        TStandinServiceRequest request = std::move(FPending);
        request.Body = FSocket->read(FContentLength);
        FPending = {};
        FHeadLength = -1;
        // Keep-alive and HEAD are saved for the answer, because parsing the next head overwrites
        // FKeepAlive and FPending.
        FAnswerKeepAlive = FKeepAlive;
        FAnswerHead = request.Method == u"HEAD";
        FWaiting = true;
        if (OnRequest)
            OnRequest(this, request);
    }
}

bool TStandinHttpConnection::ParseHead(const QByteArray &AHead)
{
    // Lines are split on LF: the request line is trimmed, and each header line loses a trailing
    // CR. "GET /restapi/V1/mpr/racknumbers?MPRID=20417 HTTP/1.1" gives Path
    // "/restapi/V1/mpr/racknumbers" and Query "MPRID=20417", neither percent-decoded.
    const QList<QByteArray> lines = AHead.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[1].startsWith('/') || !requestLine[2].startsWith("HTTP/1.")) {
        Refuse(400, QStringLiteral("The request line is not \"METHOD /path HTTP/1.x\"."));
        return false;
    }
    FPending = {};
    FPending.Method = QString::fromLatin1(requestLine[0]);
    const QByteArray &target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    FPending.Path = QString::fromUtf8(question < 0 ? target : target.left(question));
    FPending.Query = question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        // A line with no name before its colon is refused, and so is one starting with whitespace
        // as a folded continuation. The error counts header lines from 1.
        if (colon <= 0 || line.startsWith(' ') || line.startsWith('\t')) {
            Refuse(400, QStringLiteral("Header line %1 is not \"Name: value\".").arg(i));
            return false;
        }
        FPending.Headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }

    // Any Transfer-Encoding is refused, since bodies are framed only by Content-Length.
    if (!FPending.Header("Transfer-Encoding").isEmpty()) {
        Refuse(411, QStringLiteral("Bodies must carry a Content-Length."));
        return false;
    }
    FContentLength = 0;
    bool seen = false;
    for (const auto &[name, value] : std::as_const(FPending.Headers)) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        // Repeated Content-Length headers must agree: 5 and 5 pass, while 5 and 6, a negative
        // value or a non-number answer 400.
        if (!ok || length < 0 || (seen && length != FContentLength)) {
            Refuse(400, QStringLiteral("The Content-Length is not one number."));
            return false;
        }
        seen = true;
        FContentLength = length;
    }
    if (FContentLength > MaxBodySize) {
        Refuse(413, QStringLiteral("The body is larger than %1 bytes.").arg(MaxBodySize));
        return false;
    }
    const QByteArray connection = FPending.Header("Connection");
    // HTTP/1.0 closes unless it asks for keep-alive; HTTP/1.1 stays open unless it asks to close.
    FKeepAlive =
        requestLine[2] == "HTTP/1.0" ? HeaderHasToken(connection, "keep-alive") : !HeaderHasToken(connection, "close");
    FExpectContinue = FPending.Header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0;
    FContinueSent = false;
    return true;
}

void TStandinHttpConnection::Refuse(int AStatus, const QString &AText)
{
    // FClosing is set first so ReadRequests stops reading the bytes after the bad head.
    FClosing = true;
    if (OnRefused)
        OnRefused(this, AStatus, AText);
    Write(TStandinFarmService::Text(AStatus, AText), true, true);
}

void TStandinHttpConnection::Send(const TStandinServiceReply &AReply)
{
    // Ignored when no request waits, so a second Send for the same request writes nothing, and
    // after the socket was taken.
    if (!FSocket || !FWaiting)
        return;
    FWaiting = false;
    // For HEAD the body is left out, but Content-Length still gives its size.
    Write(AReply, !FAnswerHead, !FAnswerKeepAlive);
    // A queued read picks up requests pipelined behind this one, for which no new readyRead
    // arrives.
    if (FAnswerKeepAlive)
        QMetaObject::invokeMethod(this, &TStandinHttpConnection::ReadRequests, Qt::QueuedConnection);
}

void TStandinHttpConnection::Write(const TStandinServiceReply &AReply, bool AWithBody, bool AClose)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(AReply.Status) + ' ' + ReasonPhrase(AReply.Status) + "\r\n";
    head += "Server: Tallyhaul-Standin\r\n";
    // Content-Type goes out only with a body. Content-Length is always sent, 0 for none, so
    // kept-alive clients can frame the answer.
    if (!AReply.Body.isEmpty())
        head += "Content-Type: " + AReply.ContentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(AReply.Body.size()) + "\r\n";
    for (const auto &[name, value] : AReply.Headers)
        head += name + ": " + value + "\r\n";
    head += AClose ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    FSocket->write(head);
    if (AWithBody)
        FSocket->write(AReply.Body);
    if (AClose) {
        FClosing = true;
        // disconnectFromHost lets the written answer go out before closing; the disconnected
        // signal then deletes the connection.
        FSocket->disconnectFromHost();
    }
}

void TStandinHttpConnection::Drop()
{
    if (!FSocket)
        return;
    FClosing = true;
    // abort discards unwritten data and closes at once, so the deletion is scheduled here
    // directly.
    FSocket->abort();
    deleteLater();
}

QTcpSocket *TStandinHttpConnection::TakeSocket()
{
    QTcpSocket *socket = FSocket;
    // Cutting the socket's signals and parent leaves it to the caller with its unread bytes,
    // including the peeked upgrade head; the connection then deletes itself without the socket.
    disconnect(socket, nullptr, this, nullptr);
    socket->setParent(nullptr);
    FSocket = nullptr;
    deleteLater();
    return socket;
}
