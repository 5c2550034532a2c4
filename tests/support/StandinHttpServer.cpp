/*
 * A cpp-httplib server runs on its own thread and routes every method and path to TImpl::Serve.
 * Serve records the request, looks up a handler by exact method and path, then shapes the reply:
 * delay, hold, reset, dropped body or full body. TImpl's mutex guards the handlers, the recorded
 * requests and the Stopping and Released flags, and its condition variable wakes delayed and held
 * requests on ReleaseHeld or destruction. The constructor binds, raises the listen backlog, starts
 * the thread and waits until the server runs.
 */
#include "StandinHttpServer.h"
#include "TestCertificate.h"

#include <httplib.h>
#include <openssl/pem.h>
#include <zlib.h>

#include <QDir>

#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Parses the PEM from a memory BIO. It returns null on failure, and the caller frees the
// certificate.
X509 *ReadCertificatePem(const QByteArray &APem)
{
    BIO *bio = BIO_new_mem_buf(APem.constData(), int(APem.size()));
    X509 *cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return cert;
}

// Same as ReadCertificatePem, for the private key.
EVP_PKEY *ReadKeyPem(const QByteArray &APem)
{
    BIO *bio = BIO_new_mem_buf(APem.constData(), int(APem.size()));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return key;
}

// The test certificate for localhost and 127.0.0.1, as the OpenSSL objects the server library takes.
struct TServerCertificate
{
    X509 *Cert = nullptr;
    EVP_PKEY *Key = nullptr;

    // If either part fails to load, both are freed before the throw, since the destructor does not
    // run for a constructor that throws.
    TServerCertificate()
    {
        const TTestCertificate made = MakeTestCertificate(QStringLiteral("localhost"), {QStringLiteral("localhost")},
                                                          {QStringLiteral("127.0.0.1")});
        Cert = ReadCertificatePem(made.CertificatePem);
        Key = ReadKeyPem(made.KeyPem);
        if (!Cert || !Key) {
            X509_free(Cert);
            EVP_PKEY_free(Key);
            throw std::runtime_error("the stand-in server cannot read its certificate");
        }
    }
    ~TServerCertificate()
    {
        X509_free(Cert);
        EVP_PKEY_free(Key);
    }
    TServerCertificate(const TServerCertificate &) = delete;
    TServerCertificate &operator=(const TServerCertificate &) = delete;
};

// A one-shot deflate: the buffer is deflateBound plus 32 bytes so a single Z_FINISH call
// completes. The window bits pick the wrapper: 31 for gzip, 15 for zlib, -15 for raw deflate.
QByteArray Compress(const QByteArray &AData, int AWindowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, AWindowBits, 8, Z_DEFAULT_STRATEGY);
    QByteArray out;
    out.resize(qsizetype(deflateBound(&stream, uLong(AData.size()))) + 32);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(AData.constData()));
    stream.avail_in = uInt(AData.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Trimmed to the bytes actually written.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Ends the server's side of the connection from the client's port without a reply. The library
// does not hand its sockets out, so the socket is found among the process's descriptors by its
// two ports.
void ShutDownConnection(int AServerPort, int AClientPort)
{
    // Only IPv4 addresses yield a port; any other family gives 0, which never matches the ports
    // passed in.
    const auto port = [](const sockaddr_storage &AAddress) {
        return AAddress.ss_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in &>(AAddress).sin_port) : 0;
    };
    // On Linux each entry in /proc/self/fd is named by its descriptor number.
    const QStringList descriptors = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString &name : descriptors) {
        const int fd = name.toInt();
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof(local);
        socklen_t peerSize = sizeof(peer);
        // Descriptors that are not connected sockets fail getsockname or getpeername and are
        // skipped. Both ports must match.
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) == 0 &&
            getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) == 0 && port(local) == AServerPort &&
            port(peer) == AClientPort) {
            // Shutting down both directions ends the exchange with no response, and only the first
            // match is affected.
            shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

} // namespace

struct TStandinHttpServer::TImpl
{
    std::unique_ptr<TServerCertificate> Certificate;
    std::unique_ptr<httplib::Server> Server;
    std::thread Thread;
    mutable std::mutex Mutex;
    std::condition_variable StopSignal;
    // Set once, by the destructor.
    bool Stopping = false;
    // Never reset after ReleaseHeld, so later Hold replies return at once.
    bool Released = false;
    // Keys are exact method and path pairs; the ".*" routes all arrive here and no pattern
    // matching happens.
    std::map<std::pair<QString, QString>, THandler> Handlers;
    QList<TRecordedRequest> Requests;

    void Serve(const httplib::Request &ARequest, httplib::Response &AResponse);
};

void TStandinHttpServer::TImpl::Serve(const httplib::Request &ARequest, httplib::Response &AResponse)
{
    TRecordedRequest recorded;
    recorded.Method = QString::fromStdString(ARequest.method);
    recorded.Path = QString::fromStdString(ARequest.path);
    // The query is the raw target text after the first '?', not decoded.
    const auto questionMark = ARequest.target.find('?');
    if (questionMark != std::string::npos) {
        recorded.Query = QString::fromStdString(ARequest.target.substr(questionMark + 1));
    }
    for (const auto &[name, value] : ARequest.headers) {
        // Skips the address and port entries the library adds, so Headers lists what the client
        // sent.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
            continue;
        }
        recorded.Headers.append({QString::fromStdString(name), QString::fromStdString(value)});
    }
    recorded.Body = QByteArray::fromStdString(ARequest.body);
    recorded.RemotePort = ARequest.remote_port;
    for (const auto &[name, part] : ARequest.files) {
        recorded.Parts.append({QString::fromStdString(part.name), QString::fromStdString(part.filename),
                               QString::fromStdString(part.content_type), QByteArray::fromStdString(part.content)});
    }
    // The handler is copied under the lock and called after it is released, so a slow handler does
    // not block other requests from being recorded.
    THandler handler;
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Requests.append(recorded);
        // HEAD requests use the GET handler.
        const QString method = recorded.Method == u"HEAD" ? QStringLiteral("GET") : recorded.Method;
        const auto it = Handlers.find({method, recorded.Path});
        if (it != Handlers.end()) {
            handler = it->second;
        }
    }
    if (!handler) {
        // The request is recorded even when no handler matches.
        AResponse.status = 404;
        AResponse.set_content("no handler", "text/plain");
        return;
    }
    const TReply reply = handler(recorded);
    // A delay ends early when the server stops.
    if (reply.DelayMs > 0) {
        std::unique_lock<std::mutex> lock(Mutex);
        StopSignal.wait_for(lock, std::chrono::milliseconds(reply.DelayMs), [this] { return Stopping; });
    }
    // Waits until ReleaseHeld or the destructor, whichever comes first.
    if (reply.Hold) {
        std::unique_lock<std::mutex> lock(Mutex);
        StopSignal.wait(lock, [this] { return Stopping || Released; });
    }
    // Reset happens after any delay or hold; the client gets no status line.
    if (reply.ResetConnection) {
        ShutDownConnection(ARequest.local_port, ARequest.remote_port);
        return;
    }
    AResponse.status = reply.Status;
    for (const auto &[name, value] : reply.Headers) {
        AResponse.set_header(name.toStdString(), value.toStdString());
    }
    // Declares at least one byte (an empty body declares 1) and then refuses to provide any, so
    // the client receives headers and a truncated body.
    if (reply.DropConnection) {
        AResponse.set_content_provider(size_t(qMax<qsizetype>(1, reply.Body.size())), reply.ContentType.toStdString(),
                                       [](size_t, size_t, httplib::DataSink &) { return false; });
        return;
    }
    // An empty body is sent as empty content with the reply's content type.
    if (reply.Body.isEmpty()) {
        AResponse.set_content(std::string(), reply.ContentType.toStdString());
        return;
    }
    // A provider of known length: the library never compresses it on its own, so the body goes
    // out exactly as the handler gave it.
    auto body = std::make_shared<std::string>(reply.Body.toStdString());
    AResponse.set_content_provider(body->size(), reply.ContentType.toStdString(),
                                   [body](size_t AOffset, size_t ALength, httplib::DataSink &ASink) {
                                       return ASink.write(body->data() + AOffset, ALength);
                                   });
}

// Returns the first case-insensitive match, or empty when absent; use HasHeader to tell a missing
// header from an empty one.
QString TStandinHttpServer::TRecordedRequest::Header(const QString &AName) const
{
    for (const auto &[name, value] : Headers) {
        if (name.compare(AName, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool TStandinHttpServer::TRecordedRequest::HasHeader(const QString &AName) const
{
    for (const auto &header : Headers) {
        if (header.first.compare(AName, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

TStandinHttpServer::TStandinHttpServer(bool AHttps) : FImpl(std::make_unique<TImpl>()), FHttps(AHttps)
{
    if (AHttps) {
        FImpl->Certificate = std::make_unique<TServerCertificate>();
        FImpl->Server = std::make_unique<httplib::SSLServer>(FImpl->Certificate->Cert, FImpl->Certificate->Key);
    } else {
        FImpl->Server = std::make_unique<httplib::Server>();
    }
    httplib::Server &server = *FImpl->Server;
    // Allows up to 1000 requests on one kept-alive connection.
    server.set_keep_alive_max_count(1000);
    // Headers and body go out in separate writes; without this the body waits for the
    // client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    // More workers than the client's ten connections, so held requests never queue inside the server.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Captures the TImpl pointer, which lives as long as this object and so outlives the serving
    // thread joined in the destructor.
    const auto serve = [impl = FImpl.get()](const httplib::Request &ARequest, httplib::Response &AResponse) {
        impl->Serve(ARequest, AResponse);
    };
    server.Get(".*", serve);
    server.Post(".*", serve);
    server.Put(".*", serve);
    server.Patch(".*", serve);
    server.Delete(".*", serve);
    server.Options(".*", serve);
    // The options callback catches the listening socket during bind so its backlog can be raised
    // below, and is then set back to the library default.
    socket_t listening = INVALID_SOCKET;
    server.set_socket_options([&listening](socket_t ASocket) {
        httplib::default_socket_options(ASocket);
        listening = ASocket;
    });
    // Returns the chosen port, or a value of zero or less on failure.
    FPort = server.bind_to_any_port("127.0.0.1");
    server.set_socket_options(httplib::default_socket_options);
    if (FPort <= 0) {
        throw std::runtime_error("the stand-in server cannot bind to 127.0.0.1");
    }
    // The library listens with a backlog of five: of ten clients connecting at once some would
    // lose their SYN and retry a second later. Listening again only raises the backlog.
    ::listen(listening, SOMAXCONN);
    // listen_after_bind blocks until stop, so it runs on its own thread.
    FImpl->Thread = std::thread([&server] { server.listen_after_bind(); });
    // Yields until the library reports running, so requests sent right after construction are
    // served.
    while (!server.is_running()) {
        std::this_thread::yield();
    }
}

// Sets Stopping and wakes delayed and held requests before stop and join; a held worker would
// otherwise never finish.
TStandinHttpServer::~TStandinHttpServer()
{
    {
        std::lock_guard<std::mutex> lock(FImpl->Mutex);
        FImpl->Stopping = true;
    }
    FImpl->StopSignal.notify_all();
    FImpl->Server->stop();
    FImpl->Thread.join();
}

QString TStandinHttpServer::Url(const QString &APath, const QString &AHost) const
{
    return QStringLiteral("%1://%2:%3%4").arg(FHttps ? u"https" : u"http", AHost).arg(FPort).arg(APath);
}

void TStandinHttpServer::On(const QString &AMethod, const QString &APath, THandler AHandler)
{
    std::lock_guard<std::mutex> lock(FImpl->Mutex);
    // Registering the same method and path again replaces the earlier handler.
    FImpl->Handlers[{AMethod, APath}] = std::move(AHandler);
}

void TStandinHttpServer::On(const QString &AMethod, const QString &APath, const TReply &AReply)
{
    // The fixed reply is copied into the lambda, so later changes to AReply have no effect.
    On(AMethod, APath, [AReply](const TRecordedRequest &) { return AReply; });
}

void TStandinHttpServer::ReleaseHeld()
{
    {
        std::lock_guard<std::mutex> lock(FImpl->Mutex);
        FImpl->Released = true;
    }
    // Wakes every held request; Released stays set from here on.
    FImpl->StopSignal.notify_all();
}

QList<TStandinHttpServer::TRecordedRequest> TStandinHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(FImpl->Mutex);
    // Returns a copy taken under the lock, so callers may read it while requests keep arriving.
    return FImpl->Requests;
}

void TStandinHttpServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(FImpl->Mutex);
    FImpl->Requests.clear();
}

TStandinHttpServer::TReply TStandinHttpServer::Json(int AStatus, const QByteArray &ABody)
{
    TReply reply;
    reply.Status = AStatus;
    reply.ContentType = "application/json";
    reply.Body = ABody;
    return reply;
}

// Leaves ContentType at TReply's default, unlike Json.
TStandinHttpServer::TReply TStandinHttpServer::Text(int AStatus, const QByteArray &ABody)
{
    TReply reply;
    reply.Status = AStatus;
    reply.Body = ABody;
    return reply;
}

QByteArray TStandinHttpServer::Gzip(const QByteArray &AData)
{
    // 31 is 15 window bits plus 16, which tells zlib to write a gzip header and trailer.
    return Compress(AData, 31);
}

QByteArray TStandinHttpServer::Zlib(const QByteArray &AData)
{
    return Compress(AData, 15);
}

QByteArray TStandinHttpServer::RawDeflate(const QByteArray &AData)
{
    return Compress(AData, -15);
}
