#pragma once

// The HTTP transport: one pooled connection over libcurl, synchronous or on its own worker.

#include "SysUtils.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// One name/value pair of a request's own headers.
struct TNameValuePair
{
    QString Name;
    QString Value;
};
using TNetHeaders = QList<TNameValuePair>;

// The reply of one request as the transport received it; the body is kept exactly as it came
// (still compressed when the server compressed it).
class THTTPResponse
{
public:
    int StatusCode = 0;
    // The server's own reason phrase ("OK", ...); empty for HTTP/2.
    QString StatusText;
    // Content-Length as the server sent it; -1 when it sent none.
    qint64 ContentLength = -1;
    QList<TNameValuePair> Headers;
    QByteArray ContentStream;

    // First header of that name, compared case-insensitively; empty when absent.
    QString GetHeaderValue(const QString &AName) const;
    QString ContentType() const { return GetHeaderValue(QStringLiteral("Content-Type")); }
    QString ContentEncoding() const { return GetHeaderValue(QStringLiteral("Content-Encoding")); }
};
using IHTTPResponse = std::shared_ptr<THTTPResponse>;

// Why a request ended without a response, in the transport's own words: libcurl's error text
// and its code (CURLcode: 7 refused connection, 28 time-out, 60 refused certificate, 42
// aborted, ...); failures found before libcurl ran carry the nearest code of that list.
struct TTransportError
{
    QString Text;
    int Code = 0;
};

// How a request ends that was stopped on purpose: cancelled, or aborted at a progress event.
TTransportError RequestAbortedError();

// The transport's own failure, raised when nobody handles the error event.
class ENetHTTPClientException : public Exception
{
public:
    using Exception::Exception;
};

// Our layer over one libcurl easy handle (one persistent connection); owned by a TvmHTTPClient.
// Only its address is public: it identifies the connection in receive-data events.
class TCurlHTTPClient;

// One pooled connection of the REST client. Synchronous verbs run the transfer on the calling
// thread; asynchronous verbs queue it on the component's own worker thread and return at once.
// The component belongs to the thread that created it (the main thread): every event reaches
// its handler there, and the worker waits until the handler has returned. When a completion
// or error event arrives the connection is already free, so its handler may start the next
// request on it, synchronous or not.
class TvmHTTPClient : public QObject
{
    Q_OBJECT
public:
    // Main thread: a request produced a response.
    using TRequestCompletedEvent = std::function<void(TvmHTTPClient *ASender, const IHTTPResponse &AResponse)>;
    // Main thread: a request failed without a response (connection, TLS, time-out, abort, redirect refused).
    using TRequestErrorEvent = std::function<void(TvmHTTPClient *ASender, const QString &AError)>;
    // Main thread: part of a reply body arrived; setting AAbort stops the transfer.
    using TReceiveDataEvent =
        std::function<void(TCurlHTTPClient *ASender, qint64 AContentLength, qint64 AReadCount, bool &AAbort)>;
    // Main thread: part of a request body went out, in steps of at least a hundredth of the body
    // and once more when all of it is sent; setting AAbort stops the transfer.
    using TSendDataEvent =
        std::function<void(TCurlHTTPClient *ASender, qint64 AContentLength, qint64 ASentCount, bool &AAbort)>;

    explicit TvmHTTPClient(QObject *AOwner = nullptr);
    // Aborts a transfer in flight, drops hand-overs that have not run yet and joins the worker.
    ~TvmHTTPClient() override;

    TCurlHTTPClient *HTTPClient() const { return FHttpClient.get(); }
    // The failure that the error event reports, while its handler runs (and after, until the
    // next failure).
    const TTransportError &LastError() const { return FLastError; }

    // Ends every request started so far: one still waiting for the worker never starts,
    // one under way stops at once; each reports "The request was aborted" through the error
    // event as usual. Requests started afterwards are not touched.
    void CancelRequests();

    // Free for the owner; the action manager keeps the served request here.
    void *Tag = nullptr;

    bool Asynchronous() const { return FAsynchronous; }
    void SetAsynchronous(bool AValue) { FAsynchronous = AValue; }
    // Milliseconds allowed to establish the connection.
    int ConnectionTimeout() const { return FConnectionTimeout; }
    void SetConnectionTimeout(int AValue) { FConnectionTimeout = AValue; }
    // Milliseconds a transfer may go without sending or receiving anything (checked about
    // once a second).
    int ResponseTimeout() const { return FResponseTimeout; }
    void SetResponseTimeout(int AValue) { FResponseTimeout = AValue; }
    bool AllowCookies() const { return FAllowCookies; }
    void SetAllowCookies(bool AValue) { FAllowCookies = AValue; }
    bool HandleRedirects() const { return FHandleRedirects; }
    void SetHandleRedirects(bool AValue) { FHandleRedirects = AValue; }
    int MaxRedirects() const { return FMaxRedirects; }
    void SetMaxRedirects(int AValue) { FMaxRedirects = AValue; }
    // Bytes a reply body may have: it is held in memory, so a larger one fails the request.
    qint64 MaxResponseSize() const { return FMaxResponseSize; }
    void SetMaxResponseSize(qint64 AValue) { FMaxResponseSize = AValue; }

    // Headers sent with every request; a header never set (or set empty) is not sent.
    QString GetCustomHeaders(const QString &AName) const;
    void SetCustomHeaders(const QString &AName, const QString &AValue);
    QString Accept() const { return GetCustomHeaders(QStringLiteral("Accept")); }
    void SetAccept(const QString &AValue) { SetCustomHeaders(QStringLiteral("Accept"), AValue); }
    QString AcceptCharSet() const { return GetCustomHeaders(QStringLiteral("Accept-Charset")); }
    void SetAcceptCharSet(const QString &AValue) { SetCustomHeaders(QStringLiteral("Accept-Charset"), AValue); }
    QString AcceptEncoding() const { return GetCustomHeaders(QStringLiteral("Accept-Encoding")); }
    void SetAcceptEncoding(const QString &AValue) { SetCustomHeaders(QStringLiteral("Accept-Encoding"), AValue); }
    QString AcceptLanguage() const { return GetCustomHeaders(QStringLiteral("Accept-Language")); }
    void SetAcceptLanguage(const QString &AValue) { SetCustomHeaders(QStringLiteral("Accept-Language"), AValue); }
    QString ContentType() const { return GetCustomHeaders(QStringLiteral("Content-Type")); }
    void SetContentType(const QString &AValue) { SetCustomHeaders(QStringLiteral("Content-Type"), AValue); }
    QString UserAgent() const { return GetCustomHeaders(QStringLiteral("User-Agent")); }
    void SetUserAgent(const QString &AValue) { SetCustomHeaders(QStringLiteral("User-Agent"), AValue); }

    // Hosts whose invalid server certificate is accepted (exact name, any letter case, no port).
    // Each request takes its own copy when it starts and uses it for its first hop only.
    QStringList &AcceptedInvalidSLLCertificateHosts() { return FAcceptedInvalidSLLCertificateHosts; }
    void SetAcceptedInvalidSLLCertificateHosts(const QStringList &AHosts);

    TRequestCompletedEvent OnRequestCompleted;
    TRequestErrorEvent OnRequestError;
    TReceiveDataEvent OnReceiveData;
    TSendDataEvent OnSendData;

    // Every verb answers the response in synchronous mode (nullptr after an error) and nullptr
    // at once in asynchronous mode. A source device is read from its current position to its
    // end; it must stay alive and untouched until the request has ended.
    IHTTPResponse Get(const QString &AURL, const TNetHeaders &AHeaders = {});
    IHTTPResponse Head(const QString &AURL, const TNetHeaders &AHeaders = {});
    IHTTPResponse Delete(const QString &AURL, const TNetHeaders &AHeaders = {});
    IHTTPResponse Options(const QString &AURL, const TNetHeaders &AHeaders = {});
    IHTTPResponse Trace(const QString &AURL, const TNetHeaders &AHeaders = {});
    IHTTPResponse GetRange(const QString &AURL, qint64 AStart, qint64 AEnd = -1, const TNetHeaders &AHeaders = {});
    IHTTPResponse Post(const QString &AURL, const QString &ASourceFile, const TNetHeaders &AHeaders = {});
    IHTTPResponse Post(const QString &AURL, QIODevice *ASource, const TNetHeaders &AHeaders = {});
    IHTTPResponse Put(const QString &AURL, QIODevice *ASource, const TNetHeaders &AHeaders = {});
    IHTTPResponse Patch(const QString &AURL, QIODevice *ASource, const TNetHeaders &AHeaders = {});
    IHTTPResponse Merge(const QString &AURL, QIODevice *ASource, const TNetHeaders &AHeaders = {});
    IHTTPResponse Execute(const QString &AMethod, const QString &AURL, QIODevice *ASource,
                          const TNetHeaders &AHeaders = {});

    struct TRequest;

private:
    std::shared_ptr<TRequest> NewRequest(const QString &AMethod, const QString &AURL, const TNetHeaders &AHeaders);
    // The header lines of a request from its copied header lists; runs on the transfer's thread.
    static void BuildHeaderLines(TRequest &ARequest);
    IHTTPResponse Start(std::shared_ptr<TRequest> ARequest);
    void WorkerLoop();
    // Runs AProc on the component's thread and waits for it; false when it was dropped.
    bool HandOver(const std::function<void()> &AProc);
    void DoOnRequestCompleted(const IHTTPResponse &AResponse);
    void DoOnRequestError(const TRequest &ARequest, const TTransportError &AError);
    bool DoOnReceiveData(qint64 AContentLength, qint64 AReadCount);
    bool DoOnSendData(qint64 AContentLength, qint64 ASentCount);
    // Hands a progress event (both kinds share one type) to its handler on the component's
    // thread; True when the handler asks to abort.
    bool HandOverProgress(TReceiveDataEvent TvmHTTPClient::*AEvent, qint64 AContentLength, qint64 ACount);

    struct TWorker;
    friend class TCurlHTTPClient;

    std::unique_ptr<TCurlHTTPClient> FHttpClient;
    std::shared_ptr<TWorker> FWorker;
    // Receives the worker's hand-overs on the component's thread.
    QObject *FContext = nullptr;
    bool FAsynchronous = false;
    int FConnectionTimeout = 20000;
    int FResponseTimeout = 60000;
    bool FAllowCookies = true;
    bool FHandleRedirects = true;
    int FMaxRedirects = 5;
    qint64 FMaxResponseSize = qint64(256) * 1024 * 1024;
    QList<TNameValuePair> FCustomHeaders;
    QStringList FAcceptedInvalidSLLCertificateHosts;
    // The serial of the last request made; only the component's thread counts.
    quint64 FLastSerial = 0;
    TTransportError FLastError;
};
