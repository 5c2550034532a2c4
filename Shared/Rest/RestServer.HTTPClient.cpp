#include "RestServer.HTTPClient.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QThread>
#include <QUrl>
#include <QtDebug>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// Header names compared without letter case. Case folding maps one code unit to one, so names
// of different lengths never match: the length test spares the folding compare nearly always.
bool SameHeaderName(const QString &AName, QLatin1StringView AOther)
{
    return AName.size() == AOther.size() && AName.compare(AOther, Qt::CaseInsensitive) == 0;
}

bool SameHeaderName(const QString &AName, const QString &AOther)
{
    return AName.size() == AOther.size() && AName.compare(AOther, Qt::CaseInsensitive) == 0;
}

} // namespace

TTransportError RequestAbortedError()
{
    return {QStringLiteral("The request was aborted"), CURLE_ABORTED_BY_CALLBACK};
}

QString THTTPResponse::GetHeaderValue(const QString &AName) const
{
    for (const TNameValuePair &header : Headers) {
        if (SameHeaderName(header.Name, AName)) {
            return header.Value;
        }
    }
    return {};
}

// Everything one request needs, copied when the verb is called so that the worker thread
// never reads the component's settings.
struct TvmHTTPClient::TRequest
{
    QByteArray Method;
    QString URL;
    QIODevice *Source = nullptr;
    std::unique_ptr<QFile> OwnedFile;
    qint64 SourceStart = 0;
    QByteArray Range;
    // The component's headers and the request's own as the verb saw them; the lines below are
    // made from them by whichever thread runs the transfer, so the caller's thread only copies.
    QList<TNameValuePair> CustomHeaders;
    TNetHeaders OwnHeaders;
    QList<QByteArray> HeaderLines;
    // Kept apart from the other headers: it never goes to another host.
    QByteArray Authorization;
    QStringList AcceptedHosts;
    int ConnectionTimeout = 0;
    int ResponseTimeout = 0;
    bool AllowCookies = true;
    bool HandleRedirects = true;
    int MaxRedirects = 5;
    qint64 MaxResponseSize = 0;
    bool HasReceiveHandler = false;
    bool HasSendHandler = false;
    // Numbers the component's requests, so a cancel reaches those started before it only.
    quint64 Serial = 0;
    // A failure found before the transfer could start (bad URL, unreadable file).
    TTransportError StartError;
};

struct TvmHTTPClient::TWorker
{
    std::mutex Mutex;
    std::condition_variable Cv;
    std::deque<std::shared_ptr<TRequest>> Queue;
    bool Running = false;
    // The worker sleeps until a request is queued; only then does queueing need to wake it.
    bool WaitingForWork = false;
    bool Stop = false;
    int HandOversRunning = 0;
    std::thread Thread;
};

namespace {

// Failed transfers, quiet unless switched on: QT_LOGGING_RULES="velmora.transport.info=true".
Q_LOGGING_CATEGORY(lcTransport, "velmora.transport", QtWarningMsg)

// How long a worker looks for the main thread's answer to a hand-over before it sleeps. Each
// look yields, so with few cores the main thread and the server get the core in between; with
// nine transfers under way the main thread often answers only after 50 us, and a worker woken
// from sleep costs two context switches more than one that finds the answer itself.
constexpr int HandOverSpinMicroseconds = 100;

// Never reserve more than this for a body up front, whatever its Content-Length claims.
constexpr qint64 MaxReserve = qint64(256) * 1024 * 1024;

void EnsureCurlGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Certificate verdict of one hop; read by OpenSSL on the thread that runs the transfer.
struct TTlsHop
{
    bool Permitted = false;
};

int VerifyCertificate(X509_STORE_CTX *AContext, void *AArg)
{
    const int verdict = X509_verify_cert(AContext);
    if (verdict == 1) {
        return 1;
    }
    if (static_cast<TTlsHop *>(AArg)->Permitted) {
        X509_STORE_CTX_set_error(AContext, X509_V_OK);
        return 1;
    }
    return verdict;
}

CURLcode SslContextFunction(CURL *, void *ASslContext, void *AUserData)
{
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX *>(ASslContext), VerifyCertificate, AUserData);
    return CURLE_OK;
}

bool IsIdempotent(const QByteArray &AMethod)
{
    return AMethod == "GET" || AMethod == "HEAD" || AMethod == "OPTIONS" || AMethod == "TRACE";
}

bool IsRedirect(long AStatus)
{
    return AStatus == 301 || AStatus == 302 || AStatus == 303 || AStatus == 307 || AStatus == 308;
}

} // namespace

class TCurlHTTPClient
{
public:
    explicit TCurlHTTPClient(TvmHTTPClient *AOwner) : FOwner(AOwner)
    {
        EnsureCurlGlobalInit();
        FHandle = curl_easy_init();
        curl_easy_setopt(FHandle, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
        curl_easy_setopt(FHandle, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(FHandle, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
        curl_easy_setopt(FHandle, CURLOPT_CLOSESOCKETDATA, this);
        // One kept-alive connection per component: a fresh one replaces it instead of joining it.
        curl_easy_setopt(FHandle, CURLOPT_MAXCONNECTS, 1L);
    }
    ~TCurlHTTPClient() { curl_easy_cleanup(FHandle); }

    IHTTPResponse Perform(TvmHTTPClient::TRequest &ARequest, TTransportError &AError);

    // Any thread: stops the transfer at once by shutting its sockets down, so a stalled
    // transfer does not wait for libcurl's next progress call; no later transfer starts.
    void Abort();
    // Any thread: requests up to that serial end as aborted, the one under way at once;
    // later requests run as usual.
    void Cancel(quint64 AUpToSerial);

private:
    // Under FSocketsMutex.
    void ShutDownSockets();
    static curl_socket_t OpenSocket(void *AUser, curlsocktype APurpose, curl_sockaddr *AAddress);
    static int CloseSocket(void *AUser, curl_socket_t ASocket);
    static size_t WriteBody(char *AData, size_t ASize, size_t ACount, void *AUser);
    static size_t WriteHeader(char *AData, size_t ASize, size_t ACount, void *AUser);
    static size_t ReadSource(char *ABuffer, size_t ASize, size_t ACount, void *AUser);
    static int SeekSource(void *AUser, curl_off_t AOffset, int AOrigin);
    static int Progress(void *AUser, curl_off_t ADownTotal, curl_off_t ADownNow, curl_off_t AUpTotal,
                        curl_off_t AUpNow);

    TvmHTTPClient *FOwner;
    CURL *FHandle = nullptr;
    // State of the hop that runs now.
    TvmHTTPClient::TRequest *FRequest = nullptr;
    THTTPResponse *FResponse = nullptr;
    qint64 FLastReadCount = 0;
    qint64 FLastSentCount = 0;
    bool FAborted = false;
    // The body outgrew the request's size limit.
    bool FTooLarge = false;
    // Why the request body could not be read (a file part that became shorter).
    QString FReadError;
    // The last time the hop sent or received anything, and the counts then.
    std::chrono::steady_clock::time_point FLastActivity;
    curl_off_t FActivityDown = 0;
    curl_off_t FActivityUp = 0;
    bool FTimedOut = false;
    bool FCookiesOn = false;
    // The handle keeps pointers to both between transfers (and OpenSSL may verify again on a
    // renegotiation), so they live as long as the handle, not on a transfer's stack frame.
    TTlsHop FTls;
    char FErrorBuffer[CURL_ERROR_SIZE] = {};
    std::atomic<bool> FStop{false};
    std::atomic<quint64> FCancelledUpTo{0};
    // Serial of the request whose transfer runs now, 0 between transfers.
    std::atomic<quint64> FRunningSerial{0};
    // Sockets the handle holds open; a socket is closed only under this lock, so Abort never
    // shuts down a descriptor that was already reused elsewhere.
    std::mutex FSocketsMutex;
    std::set<curl_socket_t> FSockets;
};

void TCurlHTTPClient::ShutDownSockets()
{
    for (const curl_socket_t socket : FSockets) {
#ifdef _WIN32
        shutdown(socket, SD_BOTH);
#else
        shutdown(socket, SHUT_RDWR);
#endif
    }
}

void TCurlHTTPClient::Abort()
{
    std::lock_guard<std::mutex> lock(FSocketsMutex);
    FStop = true;
    ShutDownSockets();
}

void TCurlHTTPClient::Cancel(quint64 AUpToSerial)
{
    std::lock_guard<std::mutex> lock(FSocketsMutex);
    if (AUpToSerial > FCancelledUpTo)
        FCancelledUpTo = AUpToSerial;
    const quint64 running = FRunningSerial;
    if (running == 0 || running > AUpToSerial)
        return;
    // The pooled connection goes with the transfer; the next request opens a new one.
    ShutDownSockets();
}

curl_socket_t TCurlHTTPClient::OpenSocket(void *AUser, curlsocktype, curl_sockaddr *AAddress)
{
    auto *self = static_cast<TCurlHTTPClient *>(AUser);
    std::lock_guard<std::mutex> lock(self->FSocketsMutex);
    if (self->FStop) {
        return CURL_SOCKET_BAD;
    }
#ifdef SOCK_CLOEXEC
    const curl_socket_t socket = ::socket(AAddress->family, AAddress->socktype | SOCK_CLOEXEC, AAddress->protocol);
#else
    const curl_socket_t socket = ::socket(AAddress->family, AAddress->socktype, AAddress->protocol);
#endif
    if (socket != CURL_SOCKET_BAD) {
        self->FSockets.insert(socket);
    }
    return socket;
}

int TCurlHTTPClient::CloseSocket(void *AUser, curl_socket_t ASocket)
{
    auto *self = static_cast<TCurlHTTPClient *>(AUser);
    std::lock_guard<std::mutex> lock(self->FSocketsMutex);
    self->FSockets.erase(ASocket);
#ifdef _WIN32
    return closesocket(ASocket);
#else
    return close(ASocket);
#endif
}

size_t TCurlHTTPClient::WriteBody(char *AData, size_t ASize, size_t ACount, void *AUser)
{
    auto *self = static_cast<TCurlHTTPClient *>(AUser);
    const size_t count = ASize * ACount;
    QByteArray &body = self->FResponse->ContentStream;
    if (qint64(count) > self->FRequest->MaxResponseSize - body.size()) {
        self->FTooLarge = true;
        return 0;
    }
    if (body.isEmpty() && self->FResponse->ContentLength > 0) {
        body.reserve(qMin(self->FResponse->ContentLength, MaxReserve));
    }
    body.append(AData, qsizetype(count));
    return count;
}

size_t TCurlHTTPClient::WriteHeader(char *AData, size_t ASize, size_t ACount, void *AUser)
{
    auto *self = static_cast<TCurlHTTPClient *>(AUser);
    const size_t count = ASize * ACount;
    const QByteArray line = QByteArray(AData, qsizetype(count)).trimmed();
    THTTPResponse &response = *self->FResponse;
    if (line.startsWith("HTTP/")) {
        // A new status line (after 100 Continue) starts the headers over.
        response.Headers.clear();
        response.ContentLength = -1;
        const qsizetype codeStart = line.indexOf(' ');
        const qsizetype reasonStart = codeStart < 0 ? -1 : line.indexOf(' ', codeStart + 1);
        response.StatusText = reasonStart < 0 ? QString() : QString::fromLatin1(line.mid(reasonStart + 1));
        return count;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) {
        TNameValuePair header{QString::fromLatin1(line.left(colon).trimmed()),
                              QString::fromUtf8(line.mid(colon + 1).trimmed())};
        if (header.Name.compare(QStringLiteral("Content-Length"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 length = header.Value.toLongLong(&ok);
            response.ContentLength = ok && length >= 0 ? length : -1;
        }
        response.Headers.append(header);
    }
    return count;
}

size_t TCurlHTTPClient::ReadSource(char *ABuffer, size_t ASize, size_t ACount, void *AUser)
{
    auto *self = static_cast<TCurlHTTPClient *>(AUser);
    QIODevice *source = self->FRequest->Source;
    const qint64 read = source->read(ABuffer, qint64(ASize * ACount));
    if (read < 0) {
        self->FReadError = source->errorString();
        return CURL_READFUNC_ABORT;
    }
    return size_t(read);
}

int TCurlHTTPClient::SeekSource(void *AUser, curl_off_t AOffset, int AOrigin)
{
    auto *self = static_cast<TCurlHTTPClient *>(AUser);
    if (AOrigin != SEEK_SET) {
        return CURL_SEEKFUNC_CANTSEEK;
    }
    return self->FRequest->Source->seek(self->FRequest->SourceStart + AOffset) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

int TCurlHTTPClient::Progress(void *AUser, curl_off_t ADownTotal, curl_off_t ADownNow, curl_off_t AUpTotal,
                              curl_off_t AUpNow)
{
    auto *self = static_cast<TCurlHTTPClient *>(AUser);
    if (self->FStop.load() || self->FRequest->Serial <= self->FCancelledUpTo.load()) {
        self->FAborted = true;
        return 1;
    }
    // The response time-out counts from the last byte sent or received. libcurl's own
    // low-speed check averages over seconds, so a request whose small body had just gone out
    // waited for a silent server well beyond it.
    const auto now = std::chrono::steady_clock::now();
    if (ADownNow != self->FActivityDown || AUpNow != self->FActivityUp) {
        self->FActivityDown = ADownNow;
        self->FActivityUp = AUpNow;
        self->FLastActivity = now;
    } else if (now - self->FLastActivity >= std::chrono::milliseconds(qMax(1, self->FRequest->ResponseTimeout))) {
        self->FTimedOut = true;
        return 1;
    }
    if (self->FRequest->HasReceiveHandler && ADownNow > self->FLastReadCount) {
        self->FLastReadCount = ADownNow;
        if (self->FOwner->DoOnReceiveData(ADownTotal, ADownNow)) {
            self->FAborted = true;
            return 1;
        }
    }
    // Every hand-over makes the transfer wait for the main thread: a large body reports in
    // steps, not once per buffer.
    const qint64 sendStep = qMax<qint64>(AUpTotal / 100, 64 * 1024);
    if (self->FRequest->HasSendHandler && AUpNow > self->FLastSentCount &&
        (AUpNow >= AUpTotal || AUpNow - self->FLastSentCount >= sendStep)) {
        self->FLastSentCount = AUpNow;
        if (self->FOwner->DoOnSendData(AUpTotal, AUpNow)) {
            self->FAborted = true;
            return 1;
        }
    }
    return 0;
}

IHTTPResponse TCurlHTTPClient::Perform(TvmHTTPClient::TRequest &ARequest, TTransportError &AError)
{
    if (!ARequest.StartError.Text.isEmpty()) {
        AError = ARequest.StartError;
        return nullptr;
    }
    // Marked running under the sockets lock, so a cancel either sees the transfer or was in
    // force before it, and is then seen here.
    {
        std::lock_guard<std::mutex> lock(FSocketsMutex);
        if (ARequest.Serial <= FCancelledUpTo) {
            AError = RequestAbortedError();
            return nullptr;
        }
        FRunningSerial = ARequest.Serial;
    }
    struct TRunning
    {
        std::atomic<quint64> &Serial;
        ~TRunning() { Serial = 0; }
    } running{FRunningSerial};
    TvmHTTPClient::BuildHeaderLines(ARequest);
    QUrl url(ARequest.URL, QUrl::TolerantMode);
    QByteArray method = ARequest.Method;
    bool sendBody = ARequest.Source != nullptr;
    bool sendAuthorization = true;
    int redirects = 0;
    for (bool firstHop = true;; firstHop = false) {
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
            AError = {QStringLiteral("Invalid URL: \"%1\"").arg(url.toString()), CURLE_URL_MALFORMAT};
            return nullptr;
        }
        auto response = std::make_shared<THTTPResponse>();
        FRequest = &ARequest;
        FResponse = response.get();
        FLastReadCount = 0;
        FLastSentCount = 0;
        FAborted = false;
        FTooLarge = false;
        FReadError.clear();
        FLastActivity = std::chrono::steady_clock::now();
        FActivityDown = 0;
        FActivityUp = 0;
        FTimedOut = false;
        // An invalid certificate is accepted for the request's own host only, never after a redirect.
        FTls.Permitted = firstHop && ARequest.AcceptedHosts.contains(url.host(), Qt::CaseInsensitive);

        // Options that differ between requests are all set here: the handle is reused, never reset,
        // so its connection, cookies and DNS cache persist.
        const QByteArray encodedUrl = url.toEncoded();
        curl_easy_setopt(FHandle, CURLOPT_URL, encodedUrl.constData());
        curl_easy_setopt(FHandle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(FHandle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(FHandle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(FHandle, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(FHandle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        curl_easy_setopt(FHandle, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, ARequest.ConnectionTimeout)));
        curl_easy_setopt(FHandle, CURLOPT_ERRORBUFFER, FErrorBuffer);
        FErrorBuffer[0] = 0;
        // Switched on once: every further call would add to the handle's list of cookie files.
        if (ARequest.AllowCookies && !FCookiesOn) {
            curl_easy_setopt(FHandle, CURLOPT_COOKIEFILE, "");
            FCookiesOn = true;
        }
        curl_easy_setopt(FHandle, CURLOPT_SSL_CTX_FUNCTION, SslContextFunction);
        curl_easy_setopt(FHandle, CURLOPT_SSL_CTX_DATA, &FTls);
        // A connection or session that skipped verification must never serve a later request.
        // A request that is not idempotent never goes out on a kept-alive connection: libcurl
        // repeats a request whose reused connection died before the reply, and the server may
        // have acted on the first one; a fresh connection is never repeated, and cannot have
        // been dropped by the server while it sat idle.
        curl_easy_setopt(FHandle, CURLOPT_FRESH_CONNECT, long(FTls.Permitted || !IsIdempotent(method)));
        curl_easy_setopt(FHandle, CURLOPT_FORBID_REUSE, long(FTls.Permitted));
        curl_easy_setopt(FHandle, CURLOPT_SSL_SESSIONID_CACHE, long(!FTls.Permitted));
        curl_easy_setopt(FHandle, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(FHandle, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(FHandle, CURLOPT_HEADERFUNCTION, WriteHeader);
        curl_easy_setopt(FHandle, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(FHandle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(FHandle, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(FHandle, CURLOPT_XFERINFODATA, this);

        curl_easy_setopt(FHandle, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(FHandle, CURLOPT_RANGE, nullptr);
        curl_easy_setopt(FHandle, CURLOPT_NOBODY, 0L);
        if (sendBody) {
            const qint64 size = qMax<qint64>(0, ARequest.Source->size() - ARequest.SourceStart);
            if (!ARequest.Source->seek(ARequest.SourceStart)) {
                AError = {QStringLiteral("The request body cannot be read again"), CURLE_SEND_FAIL_REWIND};
                return nullptr;
            }
            curl_easy_setopt(FHandle, CURLOPT_POST, 1L);
            curl_easy_setopt(FHandle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(size));
            curl_easy_setopt(FHandle, CURLOPT_READFUNCTION, ReadSource);
            curl_easy_setopt(FHandle, CURLOPT_READDATA, this);
            curl_easy_setopt(FHandle, CURLOPT_SEEKFUNCTION, SeekSource);
            curl_easy_setopt(FHandle, CURLOPT_SEEKDATA, this);
            if (method != "POST") {
                curl_easy_setopt(FHandle, CURLOPT_CUSTOMREQUEST, method.constData());
            }
        } else if (method == "HEAD") {
            curl_easy_setopt(FHandle, CURLOPT_NOBODY, 1L);
        } else {
            curl_easy_setopt(FHandle, CURLOPT_HTTPGET, 1L);
            if (method != "GET") {
                curl_easy_setopt(FHandle, CURLOPT_CUSTOMREQUEST, method.constData());
            }
        }
        if (!ARequest.Range.isEmpty()) {
            curl_easy_setopt(FHandle, CURLOPT_RANGE, ARequest.Range.constData());
        }

        curl_slist *headers = nullptr;
        for (const QByteArray &line : ARequest.HeaderLines) {
            headers = curl_slist_append(headers, line.constData());
        }
        if (sendAuthorization && !ARequest.Authorization.isEmpty()) {
            headers = curl_slist_append(headers, ARequest.Authorization.constData());
        }
        curl_easy_setopt(FHandle, CURLOPT_HTTPHEADER, headers);

        const CURLcode code = curl_easy_perform(FHandle);
        curl_slist_free_all(headers);
        FRequest = nullptr;
        FResponse = nullptr;
        if (code != CURLE_OK) {
            if (!FReadError.isEmpty()) {
                AError = {FReadError, CURLE_READ_ERROR};
            } else if (FTimedOut) {
                AError = {QStringLiteral("Operation timed out after %1 milliseconds with nothing sent or received")
                              .arg(ARequest.ResponseTimeout),
                          CURLE_OPERATION_TIMEDOUT};
            } else if (FTooLarge) {
                AError = {QStringLiteral("The reply is larger than %1 bytes").arg(ARequest.MaxResponseSize),
                          CURLE_FILESIZE_EXCEEDED};
            } else if (FAborted || FStop || ARequest.Serial <= FCancelledUpTo) {
                AError = RequestAbortedError();
            } else {
                AError = {FErrorBuffer[0] ? QString::fromUtf8(FErrorBuffer)
                                          : QString::fromUtf8(curl_easy_strerror(code)),
                          int(code)};
            }
            return nullptr;
        }
        long status = 0;
        curl_easy_getinfo(FHandle, CURLINFO_RESPONSE_CODE, &status);
        response->StatusCode = int(status);

        char *location = nullptr;
        curl_easy_getinfo(FHandle, CURLINFO_REDIRECT_URL, &location);
        if (!ARequest.HandleRedirects || !IsRedirect(status) || location == nullptr) {
            return response;
        }
        if (++redirects > ARequest.MaxRedirects) {
            AError = {QStringLiteral("Too many redirects (more than %1)").arg(ARequest.MaxRedirects),
                      CURLE_TOO_MANY_REDIRECTS};
            return nullptr;
        }
        const QUrl next(QString::fromUtf8(location), QUrl::TolerantMode);
        if (scheme == u"https" && next.scheme().toLower() != u"https") {
            AError = {QStringLiteral("Redirect from https to \"%1\" refused").arg(next.toString()),
                      CURLE_UNSUPPORTED_PROTOCOL};
            return nullptr;
        }
        const int defaultPort = scheme == u"https" ? 443 : 80;
        const int nextDefaultPort = next.scheme().toLower() == u"https" ? 443 : 80;
        if (next.host().compare(url.host(), Qt::CaseInsensitive) != 0 ||
            next.port(nextDefaultPort) != url.port(defaultPort)) {
            sendAuthorization = false;
        }
        if (status == 303 ? method != "HEAD" : ((status == 301 || status == 302) && method == "POST")) {
            method = "GET";
            sendBody = false;
        }
        url = next;
    }
}

TvmHTTPClient::TvmHTTPClient(QObject *AOwner)
    : QObject(AOwner), FHttpClient(std::make_unique<TCurlHTTPClient>(this)), FWorker(std::make_shared<TWorker>()),
      FContext(new QObject)
{}

void TvmHTTPClient::CancelRequests()
{
    FHttpClient->Cancel(FLastSerial);
}

TvmHTTPClient::~TvmHTTPClient()
{
    {
        std::lock_guard<std::mutex> lock(FWorker->Mutex);
        FWorker->Stop = true;
        FWorker->Queue.clear();
    }
    FHttpClient->Abort();
    FWorker->Cv.notify_all();
    if (FWorker->Thread.joinable()) {
        FWorker->Thread.join();
    }
    bool insideHandOver = false;
    {
        std::lock_guard<std::mutex> lock(FWorker->Mutex);
        insideHandOver = FWorker->HandOversRunning > 0;
    }
    // Destroyed from inside one of its own events: the context is still delivering that call.
    if (insideHandOver) {
        FContext->deleteLater();
    } else {
        delete FContext;
    }
}

QString TvmHTTPClient::GetCustomHeaders(const QString &AName) const
{
    for (const TNameValuePair &header : FCustomHeaders) {
        if (SameHeaderName(header.Name, AName)) {
            return header.Value;
        }
    }
    return {};
}

void TvmHTTPClient::SetCustomHeaders(const QString &AName, const QString &AValue)
{
    for (qsizetype i = 0; i < FCustomHeaders.size(); ++i) {
        if (SameHeaderName(FCustomHeaders.at(i).Name, AName)) {
            // Unchanged values leave the list shared with requests that copied it.
            if (FCustomHeaders.at(i).Value != AValue) {
                FCustomHeaders[i].Value = AValue;
            }
            return;
        }
    }
    FCustomHeaders.append({AName, AValue});
}

void TvmHTTPClient::SetAcceptedInvalidSLLCertificateHosts(const QStringList &AHosts)
{
    FAcceptedInvalidSLLCertificateHosts = AHosts;
}

std::shared_ptr<TvmHTTPClient::TRequest> TvmHTTPClient::NewRequest(const QString &AMethod, const QString &AURL,
                                                                   const TNetHeaders &AHeaders)
{
    auto request = std::make_shared<TRequest>();
    request->Method = AMethod.toLatin1();
    request->URL = AURL;
    request->CustomHeaders = FCustomHeaders;
    request->OwnHeaders = AHeaders;
    request->AcceptedHosts = FAcceptedInvalidSLLCertificateHosts;
    request->ConnectionTimeout = FConnectionTimeout;
    request->ResponseTimeout = FResponseTimeout;
    request->AllowCookies = FAllowCookies;
    request->HandleRedirects = FHandleRedirects;
    request->MaxRedirects = FMaxRedirects;
    request->MaxResponseSize = FMaxResponseSize;
    request->HasReceiveHandler = bool(OnReceiveData);
    request->HasSendHandler = bool(OnSendData);
    request->Serial = ++FLastSerial;
    return request;
}

void TvmHTTPClient::BuildHeaderLines(TRequest &ARequest)
{
    ARequest.HeaderLines.clear();
    ARequest.Authorization.clear();
    // The request's own headers replace the component's headers of the same name.
    QList<TNameValuePair> all = ARequest.CustomHeaders;
    for (const TNameValuePair &header : ARequest.OwnHeaders) {
        auto same = std::find_if(all.begin(), all.end(), [&](const TNameValuePair &AOther) {
            return SameHeaderName(AOther.Name, header.Name);
        });
        if (same != all.end()) {
            same->Value = header.Value;
        } else {
            all.append(header);
        }
    }
    bool hasAccept = false;
    bool hasContentType = false;
    for (const TNameValuePair &header : all) {
        if (header.Value.isEmpty()) {
            continue;
        }
        // A line break in a value would end the header and start one of the caller's choosing.
        QByteArray value = header.Value.toUtf8();
        value.replace('\r', ' ').replace('\n', ' ');
        const QByteArray line = header.Name.toLatin1() + ": " + value;
        if (SameHeaderName(header.Name, QLatin1StringView("Authorization"))) {
            ARequest.Authorization = line;
            continue;
        }
        hasAccept = hasAccept || SameHeaderName(header.Name, QLatin1StringView("Accept"));
        hasContentType = hasContentType || SameHeaderName(header.Name, QLatin1StringView("Content-Type"));
        ARequest.HeaderLines.append(line);
    }
    // libcurl would add headers of its own; the server sees only ours.
    if (!hasAccept) {
        ARequest.HeaderLines.append("Accept:");
    }
    if (!hasContentType) {
        ARequest.HeaderLines.append("Content-Type:");
    }
    ARequest.HeaderLines.append("Expect:");
}

IHTTPResponse TvmHTTPClient::Get(const QString &AURL, const TNetHeaders &AHeaders)
{
    return Execute(QStringLiteral("GET"), AURL, nullptr, AHeaders);
}

IHTTPResponse TvmHTTPClient::Head(const QString &AURL, const TNetHeaders &AHeaders)
{
    return Execute(QStringLiteral("HEAD"), AURL, nullptr, AHeaders);
}

IHTTPResponse TvmHTTPClient::Delete(const QString &AURL, const TNetHeaders &AHeaders)
{
    return Execute(QStringLiteral("DELETE"), AURL, nullptr, AHeaders);
}

IHTTPResponse TvmHTTPClient::Options(const QString &AURL, const TNetHeaders &AHeaders)
{
    return Execute(QStringLiteral("OPTIONS"), AURL, nullptr, AHeaders);
}

IHTTPResponse TvmHTTPClient::Trace(const QString &AURL, const TNetHeaders &AHeaders)
{
    return Execute(QStringLiteral("TRACE"), AURL, nullptr, AHeaders);
}

IHTTPResponse TvmHTTPClient::GetRange(const QString &AURL, qint64 AStart, qint64 AEnd, const TNetHeaders &AHeaders)
{
    auto request = NewRequest(QStringLiteral("GET"), AURL, AHeaders);
    request->Range = QByteArray::number(AStart) + '-' + (AEnd >= 0 ? QByteArray::number(AEnd) : QByteArray());
    return Start(request);
}

IHTTPResponse TvmHTTPClient::Post(const QString &AURL, const QString &ASourceFile, const TNetHeaders &AHeaders)
{
    auto request = NewRequest(QStringLiteral("POST"), AURL, AHeaders);
    request->OwnedFile = std::make_unique<QFile>(ASourceFile);
    if (!request->OwnedFile->open(QIODevice::ReadOnly)) {
        request->StartError = {
            QStringLiteral("Cannot open file \"%1\". %2").arg(ASourceFile, request->OwnedFile->errorString()),
            CURLE_READ_ERROR};
    } else {
        request->Source = request->OwnedFile.get();
    }
    return Start(request);
}

IHTTPResponse TvmHTTPClient::Post(const QString &AURL, QIODevice *ASource, const TNetHeaders &AHeaders)
{
    return Execute(QStringLiteral("POST"), AURL, ASource, AHeaders);
}

IHTTPResponse TvmHTTPClient::Put(const QString &AURL, QIODevice *ASource, const TNetHeaders &AHeaders)
{
    return Execute(QStringLiteral("PUT"), AURL, ASource, AHeaders);
}

IHTTPResponse TvmHTTPClient::Patch(const QString &AURL, QIODevice *ASource, const TNetHeaders &AHeaders)
{
    return Execute(QStringLiteral("PATCH"), AURL, ASource, AHeaders);
}

IHTTPResponse TvmHTTPClient::Merge(const QString &AURL, QIODevice *ASource, const TNetHeaders &AHeaders)
{
    return Execute(QStringLiteral("MERGE"), AURL, ASource, AHeaders);
}

IHTTPResponse TvmHTTPClient::Execute(const QString &AMethod, const QString &AURL, QIODevice *ASource,
                                     const TNetHeaders &AHeaders)
{
    auto request = NewRequest(AMethod, AURL, AHeaders);
    if (ASource != nullptr) {
        request->Source = ASource;
        request->SourceStart = ASource->pos();
    }
    return Start(request);
}

IHTTPResponse TvmHTTPClient::Start(std::shared_ptr<TRequest> ARequest)
{
    if (FAsynchronous) {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(FWorker->Mutex);
            if (!FWorker->Thread.joinable()) {
                FWorker->Thread = std::thread([this] { WorkerLoop(); });
            }
            FWorker->Queue.push_back(std::move(ARequest));
            // A worker busy with a transfer or waiting for a hand-over finds the request by itself.
            wake = FWorker->WaitingForWork;
        }
        if (wake) {
            FWorker->Cv.notify_all();
        }
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(FWorker->Mutex);
        if (FWorker->Running || !FWorker->Queue.empty()) {
            ARequest->StartError = {QStringLiteral("The connection is serving another request"), CURLE_FAILED_INIT};
        }
    }
    TTransportError error;
    IHTTPResponse response = FHttpClient->Perform(*ARequest, error);
    if (!response) {
        DoOnRequestError(*ARequest, error);
        return nullptr;
    }
    DoOnRequestCompleted(response);
    return response;
}

void TvmHTTPClient::WorkerLoop()
{
    const std::shared_ptr<TWorker> worker = FWorker;
    for (;;) {
        std::shared_ptr<TRequest> request;
        {
            std::unique_lock<std::mutex> lock(worker->Mutex);
            worker->WaitingForWork = true;
            worker->Cv.wait(lock, [&] { return worker->Stop || !worker->Queue.empty(); });
            worker->WaitingForWork = false;
            if (worker->Stop) {
                return;
            }
            request = std::move(worker->Queue.front());
            worker->Queue.pop_front();
            worker->Running = true;
        }
        TTransportError error;
        IHTTPResponse response = FHttpClient->Perform(*request, error);
        // The connection is free before its owner hears of the end, so a handler may start
        // the next request on it; the worker touches the transfer no more after this point.
        {
            std::lock_guard<std::mutex> lock(worker->Mutex);
            worker->Running = false;
        }
        if (response) {
            DoOnRequestCompleted(response);
        } else {
            DoOnRequestError(*request, error);
        }
    }
}

bool TvmHTTPClient::HandOver(const std::function<void()> &AProc)
{
    if (QThread::currentThread() == thread()) {
        AProc();
        return true;
    }
    const std::shared_ptr<TWorker> worker = FWorker;
    auto done = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> lock(worker->Mutex);
        if (worker->Stop) {
            return false;
        }
    }
    QMetaObject::invokeMethod(
        FContext,
        [worker, done, AProc] {
            {
                std::lock_guard<std::mutex> lock(worker->Mutex);
                // The component is being destroyed: the hand-over is dropped.
                if (worker->Stop) {
                    return;
                }
                ++worker->HandOversRunning;
            }
            try {
                AProc();
            } catch (const std::exception &e) {
                qWarning("An event handler of the HTTP transport failed: %s", e.what());
            } catch (...) {
                qWarning("An event handler of the HTTP transport failed");
            }
            {
                std::lock_guard<std::mutex> lock(worker->Mutex);
                --worker->HandOversRunning;
                *done = true;
            }
            // Outside the lock: a worker woken under it would at once sleep again on the lock,
            // and this thread would have to wake it a second time.
            worker->Cv.notify_all();
        },
        Qt::QueuedConnection);
    // The main thread mostly answers within tens of microseconds, and waking a worker that
    // already sleeps costs it more than the handler itself: look for the answer a while first.
    const auto spinEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(HandOverSpinMicroseconds);
    while (!done->load(std::memory_order_acquire) && std::chrono::steady_clock::now() < spinEnd) {
        std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(worker->Mutex);
    worker->Cv.wait(lock, [&] { return done->load() || worker->Stop; });
    return done->load();
}

void TvmHTTPClient::DoOnRequestCompleted(const IHTTPResponse &AResponse)
{
    HandOver([this, AResponse] {
        // A copy: the handler may destroy this component.
        const TRequestCompletedEvent handler = OnRequestCompleted;
        if (handler) {
            handler(this, AResponse);
        }
    });
}

void TvmHTTPClient::DoOnRequestError(const TRequest &ARequest, const TTransportError &AError)
{
    // The URL without user information; header values (Authorization above all) never appear.
    qCInfo(lcTransport).noquote() << ARequest.Method
                                  << QUrl(ARequest.URL).toString(QUrl::RemoveUserInfo | QUrl::RemoveFragment)
                                  << "failed:" << AError.Text << QStringLiteral("(code %1)").arg(AError.Code);
    const bool onOwnThread = QThread::currentThread() == thread();
    HandOver([this, AError, onOwnThread] {
        FLastError = AError;
        const TRequestErrorEvent handler = OnRequestError;
        if (handler) {
            handler(this, AError.Text);
        } else if (onOwnThread) {
            throw ENetHTTPClientException(AError.Text);
        }
    });
}

bool TvmHTTPClient::DoOnReceiveData(qint64 AContentLength, qint64 AReadCount)
{
    return HandOverProgress(&TvmHTTPClient::OnReceiveData, AContentLength, AReadCount);
}

bool TvmHTTPClient::DoOnSendData(qint64 AContentLength, qint64 ASentCount)
{
    return HandOverProgress(&TvmHTTPClient::OnSendData, AContentLength, ASentCount);
}

bool TvmHTTPClient::HandOverProgress(TReceiveDataEvent TvmHTTPClient::*AEvent, qint64 AContentLength, qint64 ACount)
{
    // Shared: a handler that destroys the component may still write it after the worker moved on.
    auto abort = std::make_shared<bool>(false);
    TCurlHTTPClient *sender = FHttpClient.get();
    HandOver([this, AEvent, sender, AContentLength, ACount, abort] {
        const auto handler = this->*AEvent;
        if (handler) {
            handler(sender, AContentLength, ACount, *abort);
        }
    });
    return *abort;
}
