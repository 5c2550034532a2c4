#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// An HTTP or HTTPS server on 127.0.0.1, on a port the OS picks, for tests that need a real
// server on the wire. It runs on its own threads (up to 32 requests at once); handlers run there.
//
//   TStandinHttpServer server;                              // or TStandinHttpServer(true) for HTTPS
//   server.On(u"GET"_s, u"/version"_s, [](const auto &) {
//       return TStandinHttpServer::Json(200, R"({"Version":"1.0"})");
//   });
//   client.Get(server.Url(u"/version"_s));
//   EXPECT_EQ(server.Requests().last().Header(u"User-Agent"_s), ...);
//
// Requests without a handler get 404. HTTPS uses a self-signed certificate for "localhost" and
// 127.0.0.1, made when the server starts.
class TStandinHttpServer
{
public:
    struct TPart
    {
        QString Name;
        QString FileName;
        QString ContentType;
        QByteArray Content;
    };

    // One request as it arrived.
    struct TRecordedRequest
    {
        QString Method;
        QString Path;
        // The query text as sent, without "?".
        QString Query;
        QList<std::pair<QString, QString>> Headers;
        QByteArray Body;
        // Parts of a multipart/form-data body, read by the server library's own parser.
        QList<TPart> Parts;
        // The client's port: requests with the same port came over the same connection.
        int RemotePort = 0;
        QString Header(const QString &AName) const;
        bool HasHeader(const QString &AName) const;
    };

    struct TReply
    {
        int Status = 200;
        QList<std::pair<QByteArray, QByteArray>> Headers;
        QByteArray ContentType = "text/plain";
        QByteArray Body;
        // Wait this long before answering (ends early when the server stops).
        int DelayMs = 0;
        // Wait until ReleaseHeld() is called (or the server stops) before answering.
        bool Hold = false;
        // Send the status line and headers, then close the connection without the body.
        bool DropConnection = false;
        // Close the connection without a single byte of the reply, as a server or a middle box
        // does with a kept-alive connection it has dropped.
        bool ResetConnection = false;
    };

    using THandler = std::function<TReply(const TRecordedRequest &ARequest)>;

    explicit TStandinHttpServer(bool AHttps = false);
    ~TStandinHttpServer();

    int Port() const { return FPort; }
    // "http://127.0.0.1:<port>" (or https) followed by APath.
    QString Url(const QString &APath = QString(), const QString &AHost = QStringLiteral("127.0.0.1")) const;

    // AMethod is GET, POST, PUT, PATCH, DELETE or OPTIONS (HEAD is answered by the GET handler).
    void On(const QString &AMethod, const QString &APath, THandler AHandler);
    void On(const QString &AMethod, const QString &APath, const TReply &AReply);

    // Lets every reply that waits with Hold go, and those that arrive later too.
    void ReleaseHeld();

    QList<TRecordedRequest> Requests() const;
    void ClearRequests();

    static TReply Json(int AStatus, const QByteArray &ABody);
    static TReply Text(int AStatus, const QByteArray &ABody);
    // Compressors for reply bodies: gzip (RFC 1952), zlib (RFC 1950), raw deflate (RFC 1951).
    static QByteArray Gzip(const QByteArray &AData);
    static QByteArray Zlib(const QByteArray &AData);
    static QByteArray RawDeflate(const QByteArray &AData);

    struct TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
    int FPort = 0;
    bool FHttps = false;
};
