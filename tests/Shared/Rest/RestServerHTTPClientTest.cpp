/*
 * Tests TvmHTTPClient against a local TStandinHttpServer, covering the headers sent, verbs and
 * bodies, file uploads, connection failures, timeouts, size limits, redirects, certificates,
 * cookies and handler failures. Each test registers canned replies with On, drives a client, then
 * checks the requests the server recorded and the events the client raised. In synchronous mode a
 * call returns the response itself. In asynchronous mode the call returns an empty response and
 * the outcome arrives later as an event. TEvents records those events and whether each ran on the
 * application's main thread, and its WaitForOne spins the event loop so queued events can be
 * delivered.
 */
#include "RestServer.HTTPClient.h"
#include "RestServer.RestResult.h"
#include "StandinHttpServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What a component reported, and on which thread.
struct TEvents
{
    // Counts of completion and error events; a request that reports correctly raises exactly one
    // of the two.
    int Completed = 0;
    int Errors = 0;
    // Holds the response of the latest completion only; each new completion overwrites it.
    IHTTPResponse Response;
    QString Error;
    // Starts true and is ANDed in both handlers, so a single event delivered on any other thread
    // leaves it false for the rest of the test.
    bool AllOnMainThread = true;

    // Both handlers capture this, so the TEvents must not move while attached; the vector in the
    // parallel test is sized before any Attach so its elements never relocate.
    void Attach(TvmHTTPClient &AClient)
    {
        AClient.OnRequestCompleted = [this](TvmHTTPClient *, const IHTTPResponse &AResponse) {
            AllOnMainThread = AllOnMainThread && QThread::currentThread() == qApp->thread();
            ++Completed;
            Response = AResponse;
        };
        AClient.OnRequestError = [this](TvmHTTPClient *, const QString &AError) {
            AllOnMainThread = AllOnMainThread && QThread::currentThread() == qApp->thread();
            ++Errors;
            Error = AError;
        };
    }
    bool WaitForOne()
    {
        // qWaitFor keeps processing events while it polls, which is what lets queued asynchronous
        // events arrive; after 30 s it returns false so an ASSERT fails instead of the test
        // hanging.
        return QTest::qWaitFor([this] { return Completed + Errors > 0; }, 30000);
    }
};

// A port on which nothing listens.
int ClosedPort()
{
    // Binds an ephemeral localhost port only to learn a free number; the server closes when it
    // goes out of scope, so a connection to that port is refused unless something else takes it
    // meanwhile.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

// Only the headers the client was given may reach the server: nothing libcurl would add on its
// own, and no header line smuggled inside a value.
TEST(HTTPClientTest, SendsExactlyOurHeaders)
{
    TStandinHttpServer server;
    server.On(u"POST"_s, u"/vms"_s, TStandinHttpServer::Text(200, "ok"));
    TvmHTTPClient client;
    client.SetAcceptEncoding(u"gzip, deflate"_s);
    client.SetUserAgent(u"VELMORA-Tarn Rest Client"_s);
    client.SetAccept(u"application/json"_s);
    // An empty language means no Accept-Language header at all, as checked below.
    client.SetAcceptLanguage(QString());
    QBuffer body;
    // A 100000-byte body is large enough that a default transfer could add an Expect header, which
    // is checked to be absent below.
    body.setData(QByteArray(100000, 'b'));
    body.open(QIODevice::ReadOnly);
    // Headers passed to a single call apply to that call only; the second post below checks that
    // Authorization is not remembered.
    const IHTTPResponse response = client.Post(server.Url(u"/vms"_s), &body, {{u"Authorization"_s, u"Basic dTpw"_s}});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->StatusCode, 200);
    EXPECT_EQ(response->StatusText, u"OK"_s);
    EXPECT_EQ(response->ContentStream, "ok");

    // value(0) yields a default request when nothing was recorded, so a missing request fails the
    // checks instead of crashing.
    const auto request = server.Requests().value(0);
    EXPECT_EQ(request.Body.size(), 100000);
    EXPECT_EQ(request.Header(u"Accept-Encoding"_s), u"gzip, deflate"_s);
    EXPECT_EQ(request.Header(u"User-Agent"_s), u"VELMORA-Tarn Rest Client"_s);
    EXPECT_EQ(request.Header(u"Accept"_s), u"application/json"_s);
    EXPECT_EQ(request.Header(u"Authorization"_s), u"Basic dTpw"_s);
    // No content type was set, so none goes out (libcurl would add one for a POST body).
    EXPECT_FALSE(request.HasHeader(u"Content-Type"_s));
    EXPECT_FALSE(request.HasHeader(u"Accept-Language"_s));
    // No Expect header, so the client never pauses for a 100 Continue before sending the large
    // body.
    EXPECT_FALSE(request.HasHeader(u"Expect"_s));

    client.SetContentType(u"application/json"_s);
    // A value holding CR LF must not turn into a second header line at the server, which is
    // checked by the absent X-Injected below.
    client.SetAcceptLanguage(u"nl\r\nX-Injected: 1"_s);
    // The first post read the buffer to its end, and a source is read from its current position,
    // so it is rewound first.
    body.seek(0);
    client.Post(server.Url(u"/vms"_s), &body);
    EXPECT_EQ(server.Requests().value(1).Header(u"Content-Type"_s), u"application/json"_s);
    EXPECT_FALSE(server.Requests().value(1).HasHeader(u"Authorization"_s));
    EXPECT_FALSE(server.Requests().value(1).HasHeader(u"X-Injected"_s));
}

TEST(HTTPClientTest, VerbsSendTheirMethodAndBody)
{
    TStandinHttpServer server;
    // Each route echoes "METHOD:body", so a single reply shows both the method and the body the
    // server received.
    for (const QString &method : {u"GET"_s, u"POST"_s, u"PUT"_s, u"PATCH"_s, u"DELETE"_s, u"OPTIONS"_s}) {
        server.On(method, u"/r"_s, [](const TStandinHttpServer::TRecordedRequest &ARequest) {
            return TStandinHttpServer::Text(200, ARequest.Method.toUtf8() + ":" + ARequest.Body);
        });
    }
    TvmHTTPClient client;
    QBuffer source;
    source.setData("payload");
    source.open(QIODevice::ReadOnly);
    using TVerb = std::function<IHTTPResponse(const QString &)>;
    struct Row
    {
        QByteArray Expected;
        TVerb Verb;
    };
    // Rows run in order on one client, so the server's request index equals the row index. HEAD is
    // second, and its reply carries no body, hence the empty expectation.
    const Row rows[] = {
        {"GET:", [&](const QString &AURL) { return client.Get(AURL); }},
        {"", [&](const QString &AURL) { return client.Head(AURL); }},
        {"DELETE:", [&](const QString &AURL) { return client.Delete(AURL); }},
        {"OPTIONS:", [&](const QString &AURL) { return client.Options(AURL); }},
        {"POST:payload",
         [&](const QString &AURL) {
             source.seek(0);
             return client.Post(AURL, &source);
         }},
        {"PUT:payload",
         [&](const QString &AURL) {
             source.seek(0);
             return client.Put(AURL, &source);
         }},
        {"PATCH:payload",
         [&](const QString &AURL) {
             source.seek(0);
             return client.Patch(AURL, &source);
         }},
        // A source is read from its current position on.
        {"POST:load",
         [&](const QString &AURL) {
             // Seeking to 3 in "payload" leaves "load" as the body sent.
             source.seek(3);
             return client.Post(AURL, &source);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Expected.toStdString());
        const IHTTPResponse response = row.Verb(server.Url(u"/r"_s));
        ASSERT_TRUE(response);
        EXPECT_EQ(response->StatusCode, 200);
        EXPECT_EQ(response->ContentStream, row.Expected);
    }
    // The HEAD row produced an empty body, so this confirms separately that the server really saw
    // the HEAD method.
    EXPECT_EQ(server.Requests().value(1).Method, u"HEAD"_s);
}

TEST(HTTPClientTest, PostOfFileSendsItsBytesAndMissingFileIsError)
{
    TStandinHttpServer server;
    // The route answers with the request body, so the reply shows exactly which bytes were
    // uploaded.
    server.On(u"POST"_s, u"/upload"_s, [](const TStandinHttpServer::TRecordedRequest &ARequest) {
        return TStandinHttpServer::Text(200, ARequest.Body);
    });
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // The explicit length of 16 keeps the CR LF and the two control bytes, checking that binary
    // content goes out unchanged.
    file.write("robot result\r\n\x01\x02", 16);
    // Closed so the client opens it by name; QTemporaryFile keeps the file on disk until the
    // object is destroyed.
    file.close();
    TvmHTTPClient client;
    TEvents events;
    events.Attach(client);
    IHTTPResponse response = client.Post(server.Url(u"/upload"_s), file.fileName());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->ContentStream, QByteArray("robot result\r\n\x01\x02", 16));
    EXPECT_EQ(events.Completed, 1);

    // A path that cannot be opened gives no response and one error event; with OnRequestError
    // attached it does not throw.
    response = client.Post(server.Url(u"/upload"_s), file.fileName() + u".missing"_s);
    EXPECT_FALSE(response);
    EXPECT_EQ(events.Errors, 1);
    EXPECT_TRUE(events.Error.startsWith(u"Cannot open file"_s));
}

TEST(HTTPClientTest, ClosedPortIsReportedAsErrorEvent)
{
    const QString url = u"http://127.0.0.1:%1/version"_s.arg(ClosedPort());
    // The same failure must surface identically in synchronous and asynchronous mode.
    for (const bool asynchronous : {false, true}) {
        SCOPED_TRACE(asynchronous);
        TvmHTTPClient client;
        client.SetAsynchronous(asynchronous);
        TEvents events;
        events.Attach(client);
        IHTTPResponse response;
        // With an error handler attached, a refused connection is an event and not an exception;
        // the exception case is shown at the end of the test.
        ASSERT_NO_THROW(response = client.Get(url));
        EXPECT_FALSE(response);
        // In synchronous mode the error was already counted, so this returns at once; in
        // asynchronous mode it waits for the queued event.
        ASSERT_TRUE(events.WaitForOne());
        // Delivers anything still queued, so a second, duplicate event would show in the counts
        // below.
        QCoreApplication::processEvents();
        EXPECT_EQ(events.Errors, 1);
        EXPECT_EQ(events.Completed, 0);
        EXPECT_FALSE(events.Error.isEmpty());
        EXPECT_TRUE(events.AllOnMainThread);
        // The failure result the action manager makes from it.
        TRestResult result;
        // response is empty here, so LoadFromResponse gets a null pointer and builds the
        // connection-failure text.
        result.LoadFromResponse(response.get());
        EXPECT_EQ(result.GetContent(), u"Unable to connect to server."_s);
    }
    // Without an error handler the same failure is thrown as ENetHTTPClientException.
    TvmHTTPClient unhandled;
    EXPECT_THROW(unhandled.Get(url), ENetHTTPClientException);
}

TEST(HTTPClientTest, AsynchronousCompletionArrivesOnceOnMainThread)
{
    TStandinHttpServer server;
    server.On(u"GET"_s, u"/slow"_s, [](const auto &) {
        auto reply = TStandinHttpServer::Json(200, R"({"Version":"3.1"})");
        // The 200 ms delay keeps the request in flight after Get returns, so the completion must
        // come through the event loop.
        reply.DelayMs = 200;
        return reply;
    });
    TvmHTTPClient client;
    client.SetAsynchronous(true);
    TEvents events;
    events.Attach(client);
    // An asynchronous Get always returns an empty response; the real one comes through
    // OnRequestCompleted.
    EXPECT_FALSE(client.Get(server.Url(u"/slow"_s)));
    ASSERT_TRUE(events.WaitForOne());
    // A short extra wait lets a duplicate completion arrive before the counts are checked.
    QTest::qWait(50);
    EXPECT_EQ(events.Completed, 1);
    EXPECT_EQ(events.Errors, 0);
    EXPECT_TRUE(events.AllOnMainThread);
    EXPECT_EQ(events.Response->ContentType(), u"application/json"_s);
    EXPECT_EQ(events.Response->ContentStream, R"({"Version":"3.1"})");
}

// The connection is free again when its owner hears that a background request ended, so the
// handler may send the next request on it at once, either way; each request reports once.
TEST(HTTPClientTest, HandlerMayStartTheNextRequestOnTheSameConnection)
{
    TStandinHttpServer server;
    server.On(u"GET"_s, u"/one"_s, TStandinHttpServer::Text(200, "one"));
    server.On(u"GET"_s, u"/two"_s, TStandinHttpServer::Text(200, "two"));
    // Cases: a success followed by a synchronous request, a success followed by a queued request,
    // and a refused connection followed by a synchronous request.
    const struct
    {
        const char *Name;
        QString FirstUrl;
        bool NextAsynchronous;
    } cases[] = {
        {"CompletedThenSynchronous", server.Url(u"/one"_s), false},
        {"CompletedThenQueued", server.Url(u"/one"_s), true},
        {"FailedThenSynchronous", u"http://127.0.0.1:%1/one"_s.arg(ClosedPort()), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TvmHTTPClient client;
        client.SetAsynchronous(true);
        QList<QByteArray> bodies;
        QStringList errors;
        IHTTPResponse nextAnswer;
        const auto startNext = [&] {
            // The mode is switched from inside the handler, while the first request's event is
            // still being delivered.
            client.SetAsynchronous(c.NextAsynchronous);
            nextAnswer = client.Get(server.Url(u"/two"_s));
        };
        client.OnRequestCompleted = [&](TvmHTTPClient *, const IHTTPResponse &AResponse) {
            bodies.append(AResponse->ContentStream);
            // Only the first event of either kind starts the next request, so the second request's
            // own event cannot start a third.
            if (bodies.size() == 1 && errors.isEmpty())
                startNext();
        };
        client.OnRequestError = [&](TvmHTTPClient *, const QString &AError) {
            errors.append(AError);
            if (errors.size() == 1 && bodies.isEmpty())
                startNext();
        };
        client.Get(c.FirstUrl);
        // Waits for both events; the extra 50 ms afterwards would expose a third, duplicate
        // report.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bodies.size() + errors.size() >= 2; }, 30000));
        QTest::qWait(50);
        EXPECT_EQ(bodies.size() + errors.size(), 2) << errors.join(u" / "_s).toStdString();
        // In the failed case bodies holds only "two", so reading the last element covers all three
        // cases.
        EXPECT_EQ(bodies.value(bodies.size() - 1), "two");
        // A synchronous second Get returns its response directly; a queued one returns empty.
        EXPECT_EQ(bool(nextAnswer), !c.NextAsynchronous);
    }
}

TEST(HTTPClientTest, CompressedReplyIsDeliveredUndecoded)
{
    const QByteArray plain(50000, 'm');
    TStandinHttpServer server;
    // The body is the gzip of 50000 'm' bytes, labelled with Content-Encoding so the client sees a
    // compressed reply.
    auto reply = TStandinHttpServer::Json(200, TStandinHttpServer::Gzip(plain));
    reply.Headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
    server.On(u"GET"_s, u"/gz"_s, reply);
    TvmHTTPClient client;
    client.SetAcceptEncoding(u"gzip, deflate"_s);
    const IHTTPResponse response = client.Get(server.Url(u"/gz"_s));
    ASSERT_TRUE(response);
    // Even though gzip was accepted, the client keeps the compressed bytes and their length
    // unchanged; decoding happens only in TRestResult, as checked below.
    EXPECT_EQ(response->ContentStream, reply.Body);
    EXPECT_EQ(response->ContentLength, reply.Body.size());
    TRestResult result;
    result.LoadFromResponse(response.get());
    EXPECT_EQ(result.GetContentStream()->data(), plain);
}

TEST(HTTPClientTest, AbortThroughReceiveProgressStopsTransfer)
{
    TStandinHttpServer server;
    // A 32 MiB body cannot finish before the first progress callback, so that callback always has
    // a transfer to abort.
    server.On(u"GET"_s, u"/big"_s, TStandinHttpServer::Text(200, QByteArray(32 * 1024 * 1024, 'd')));
    for (const bool asynchronous : {false, true}) {
        SCOPED_TRACE(asynchronous);
        TvmHTTPClient client;
        client.SetAsynchronous(asynchronous);
        TEvents events;
        events.Attach(client);
        int progressCalls = 0;
        TCurlHTTPClient *sender = nullptr;
        client.OnReceiveData = [&](TCurlHTTPClient *ASender, qint64, qint64 AReadCount, bool &AAbort) {
            ++progressCalls;
            sender = ASender;
            EXPECT_GT(AReadCount, 0);
            // Aborting on the first call must stop the transfer, which the single progress call
            // counted below confirms.
            AAbort = true;
        };
        client.Get(server.Url(u"/big"_s));
        ASSERT_TRUE(events.WaitForOne());
        QTest::qWait(20);
        EXPECT_EQ(progressCalls, 1);
        // Progress is reported by the inner TCurlHTTPClient that HTTPClient() returns, not by the
        // outer component.
        EXPECT_EQ(sender, client.HTTPClient());
        EXPECT_EQ(events.Completed, 0);
        EXPECT_EQ(events.Errors, 1);
        // An abort counts as a failed request with this message, never as a completion.
        EXPECT_EQ(events.Error, u"The request was aborted"_s);
    }
}

TEST(HTTPClientTest, DroppedConnectionAndSilentServerFail)
{
    TStandinHttpServer server;
    auto dropped = TStandinHttpServer::Text(200, QByteArray(1000, 'x'));
    dropped.DropConnection = true;
    server.On(u"GET"_s, u"/dropped"_s, dropped);
    auto silent = TStandinHttpServer::Text(200, "late");
    // The 4000 ms delay is well past the 1000 ms response timeout, so the reply comes too late.
    silent.DelayMs = 4000;
    server.On(u"GET"_s, u"/silent"_s, silent);
    for (const QString &path : {u"/dropped"_s, u"/silent"_s}) {
        SCOPED_TRACE(path.toStdString());
        TvmHTTPClient client;
        client.SetResponseTimeout(1000);
        TEvents events;
        events.Attach(client);
        // Both a connection dropped mid-reply and a server that stays silent end as one error,
        // without a response.
        EXPECT_FALSE(client.Get(server.Url(path)));
        EXPECT_EQ(events.Errors, 1);
        EXPECT_EQ(events.Completed, 0);
    }
    // A small body goes out at once; the time-out still counts from then, not from a speed
    // averaged over the seconds before.
    server.On(u"POST"_s, u"/silent"_s, silent);
    TvmHTTPClient client;
    client.SetResponseTimeout(1000);
    TEvents events;
    events.Attach(client);
    QByteArray body("{}");
    QBuffer source(&body);
    source.open(QIODevice::ReadOnly);
    EXPECT_FALSE(client.Post(server.Url(u"/silent"_s), &source));
    EXPECT_EQ(events.Errors, 1);
    // Code 28 is libcurl's operation-timed-out code, so the failure is the timeout and not some
    // other error.
    EXPECT_EQ(client.LastError().Code, 28);
}

// A reply body is held in memory: one beyond the component's limit fails the request instead
// of growing until memory runs out; one at the limit is still a reply.
TEST(HTTPClientTest, ReplyBeyondTheSizeLimitIsAnError)
{
    TStandinHttpServer server;
    server.On(u"GET"_s, u"/limit"_s, TStandinHttpServer::Text(200, QByteArray(4096, 'x')));
    server.On(u"GET"_s, u"/beyond"_s, TStandinHttpServer::Text(200, QByteArray(4097, 'x')));
    // The default limit is 256 MiB.
    EXPECT_EQ(TvmHTTPClient().MaxResponseSize(), qint64(256) * 1024 * 1024);
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async);
        TvmHTTPClient client;
        // With a limit of 4096, the /limit reply of exactly 4096 bytes passes and the 4097-byte
        // /beyond reply fails.
        client.SetMaxResponseSize(4096);
        client.SetAsynchronous(async);
        TEvents events;
        events.Attach(client);
        client.Get(server.Url(u"/limit"_s));
        ASSERT_TRUE(events.WaitForOne());
        ASSERT_EQ(events.Completed, 1);
        EXPECT_EQ(events.Response->ContentStream.size(), 4096);

        // Resets the counts and attaches again so the second request's events are judged on their
        // own.
        events = TEvents();
        events.Attach(client);
        client.Get(server.Url(u"/beyond"_s));
        ASSERT_TRUE(events.WaitForOne());
        EXPECT_EQ(events.Completed, 0);
        // The message quotes the configured limit.
        EXPECT_EQ(events.Error, u"The reply is larger than 4096 bytes"_s);
    }
}

// Destroying a component with a transfer in flight returns promptly, and nothing is reported
// afterwards on the freed component.
TEST(HTTPClientTest, DestroyingWithTransferInFlightAbortsAndDropsEvents)
{
    TStandinHttpServer server;
    auto slow = TStandinHttpServer::Text(200, "late");
    // /slow keeps the transfer waiting for 3 s, and the 16 MiB /big keeps it producing progress
    // events; the client is destroyed during either.
    slow.DelayMs = 3000;
    server.On(u"GET"_s, u"/slow"_s, slow);
    server.On(u"GET"_s, u"/big"_s, TStandinHttpServer::Text(200, QByteArray(16 * 1024 * 1024, 'd')));
    for (const QString &path : {u"/slow"_s, u"/big"_s}) {
        SCOPED_TRACE(path.toStdString());
        TEvents events;
        bool progressSeen = false;
        {
            // Destroyed at the end of this block while its request is still running.
            TvmHTTPClient client;
            client.SetAsynchronous(true);
            events.Attach(client);
            client.OnReceiveData = [&](TCurlHTTPClient *, qint64, qint64, bool &) { progressSeen = true; };
            client.Get(server.Url(path));
            if (path == u"/big") {
                // Destroy while the worker waits for the main thread to take a progress event.
                ASSERT_TRUE(QTest::qWaitFor([&] { return progressSeen; }, 10000));
            }
        }
        // Any event delivered after destruction would land in events, which lives outside the
        // block.
        QTest::qWait(100);
        EXPECT_EQ(events.Completed + events.Errors, 0);
    }
}

TEST(HTTPClientTest, RedirectsKeepAuthorizationOnSameHostOnly)
{
    TStandinHttpServer server;
    // Builds a 302 reply whose Location header points at the given URL.
    auto redirectTo = [&](const QString &AURL) {
        TStandinHttpServer::TReply reply = TStandinHttpServer::Text(302, "");
        reply.Headers.append({"Location", AURL.toUtf8()});
        return reply;
    };
    server.On(u"GET"_s, u"/same"_s, redirectTo(server.Url(u"/target"_s)));
    // The same server reached under the name localhost counts as another host, so Authorization
    // must be dropped on this hop.
    server.On(u"GET"_s, u"/other"_s, redirectTo(server.Url(u"/target"_s, u"localhost"_s)));
    // Redirects to itself forever, to trigger the redirect limit.
    server.On(u"GET"_s, u"/loop"_s, redirectTo(server.Url(u"/loop"_s)));
    server.On(u"POST"_s, u"/post"_s, [&](const auto &) {
        auto reply = redirectTo(server.Url(u"/target"_s));
        // A 303 after a POST must be followed with a GET, as checked below.
        reply.Status = 303;
        return reply;
    });
    server.On(u"GET"_s, u"/target"_s, TStandinHttpServer::Text(200, "arrived"));
    TvmHTTPClient client;
    TEvents events;
    events.Attach(client);
    const TNetHeaders auth{{u"Authorization"_s, u"Bearer secret"_s}};

    struct Row
    {
        QString Path;
        bool AuthorizationArrives;
    };
    for (const Row &row : {Row{u"/same"_s, true}, Row{u"/other"_s, false}}) {
        SCOPED_TRACE(row.Path.toStdString());
        // Clearing the log makes index 0 the first request and index 1 the redirected one in each
        // row.
        server.ClearRequests();
        const IHTTPResponse response = client.Get(server.Url(row.Path), auth);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->ContentStream, "arrived");
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[1].HasHeader(u"Authorization"_s), row.AuthorizationArrives);
    }

    server.ClearRequests();
    QBuffer body;
    body.setData("form");
    body.open(QIODevice::ReadOnly);
    ASSERT_TRUE(client.Post(server.Url(u"/post"_s), &body));
    EXPECT_EQ(server.Requests().value(1).Method, u"GET"_s);

    server.ClearRequests();
    EXPECT_FALSE(client.Get(server.Url(u"/loop"_s)));
    // Six requests mean the first plus five followed redirects, after which the client gives up
    // with "Too many redirects".
    EXPECT_EQ(server.Requests().size(), 6);
    EXPECT_TRUE(events.Error.startsWith(u"Too many redirects"_s));
}

TEST(HTTPClientTest, RedirectFromHttpsToHttpIsRefused)
{
    TStandinHttpServer plain;
    plain.On(u"GET"_s, u"/target"_s, TStandinHttpServer::Text(200, "arrived"));
    TStandinHttpServer secure(true);
    auto reply = TStandinHttpServer::Text(301, "");
    reply.Headers.append({"Location", plain.Url(u"/target"_s).toUtf8()});
    secure.On(u"GET"_s, u"/moved"_s, reply);
    TvmHTTPClient client;
    client.AcceptedInvalidSLLCertificateHosts().append(u"127.0.0.1"_s);
    TEvents events;
    events.Attach(client);
    EXPECT_FALSE(client.Get(secure.Url(u"/moved"_s)));
    EXPECT_EQ(events.Errors, 1);
    EXPECT_TRUE(events.Error.contains(u"refused"_s));
    // The downgrade is refused before any request reaches the plain server.
    EXPECT_TRUE(plain.Requests().isEmpty());
}

// A self-signed certificate passes only for a listed host (any letter case), only on the
// request's own host, never on a hop reached by a redirect.
TEST(HTTPClientTest, InvalidCertificateAcceptedOnlyForListedHost)
{
    TStandinHttpServer server(true);
    server.On(u"GET"_s, u"/ok"_s, TStandinHttpServer::Text(200, "secure"));
    auto hop = TStandinHttpServer::Text(302, "");
    // The hop sends the request back to the same server, but under the name 127.0.0.1.
    hop.Headers.append({"Location", server.Url(u"/ok"_s, u"127.0.0.1"_s).toUtf8()});
    server.On(u"GET"_s, u"/hop"_s, hop);
    struct Row
    {
        const char *Name;
        QStringList Hosts;
        QString Host;
        QString Path;
        bool Accepted;
    };
    const Row rows[] = {
        {"listed", {u"localhost"_s}, u"localhost"_s, u"/ok"_s, true},
        {"listed in other case", {u"LocalHost"_s}, u"localhost"_s, u"/ok"_s, true},
        {"not listed", {u"example.org"_s}, u"localhost"_s, u"/ok"_s, false},
        {"empty list", {}, u"127.0.0.1"_s, u"/ok"_s, false},
        {"port is not part of the name", {u"localhost:%1"_s.arg(server.Port())}, u"localhost"_s, u"/ok"_s, false},
        {"redirect to unlisted host", {u"localhost"_s}, u"localhost"_s, u"/hop"_s, false},
        {"redirect to listed host", {u"localhost"_s, u"127.0.0.1"_s}, u"localhost"_s, u"/hop"_s, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        TvmHTTPClient client;
        // Each row gets a fresh client, so no trust carries over from a previous row.
        client.SetAcceptedInvalidSLLCertificateHosts(row.Hosts);
        TEvents events;
        events.Attach(client);
        const IHTTPResponse response = client.Get(server.Url(row.Path, row.Host));
        EXPECT_EQ(bool(response), row.Accepted) << events.Error.toStdString();
        if (response) {
            EXPECT_EQ(response->ContentStream, "secure");
        }
        // The same connection does not keep trusting the host once it leaves the list.
        client.SetAcceptedInvalidSLLCertificateHosts({});
        EXPECT_FALSE(client.Get(server.Url(u"/ok"_s, row.Host)));
    }
}

// An owner may free the connection from inside one of its events (the action manager does when
// it shuts down from a result procedure); the worker ends and nothing touches the freed object.
TEST(HTTPClientTest, ComponentMayBeDestroyedInsideItsOwnEvent)
{
    TStandinHttpServer server;
    server.On(u"GET"_s, u"/big"_s, TStandinHttpServer::Text(200, QByteArray(8 * 1024 * 1024, 'd')));
    for (const bool inProgress : {false, true}) {
        SCOPED_TRACE(inProgress);
        // Allocated with new because a handler below deletes it.
        auto *client = new TvmHTTPClient;
        client->SetAsynchronous(true);
        int events = 0;
        client->OnRequestCompleted = [&](TvmHTTPClient *ASender, const IHTTPResponse &) {
            ++events;
            // Deleting the sender inside its own completion must not lead to any further event.
            delete ASender;
        };
        client->OnRequestError = [&](TvmHTTPClient *, const QString &) { ++events; };
        if (inProgress) {
            client->OnReceiveData = [&](TCurlHTTPClient *, qint64, qint64, bool &AAbort) {
                ++events;
                // Deleted during progress; the transfer must end without a completion or error
                // ever reaching the freed client.
                delete client;
                AAbort = true;
            };
        }
        client->Get(server.Url(u"/big"_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return events > 0; }, 30000));
        QTest::qWait(100);
        // Exactly one event: the one during which the client was deleted.
        EXPECT_EQ(events, 1);
    }
}

TEST(HTTPClientTest, CookiesOfTheServerComeBackOnTheSameConnection)
{
    TStandinHttpServer server;
    auto login = TStandinHttpServer::Text(200, "in");
    // The cookie the client must store and return on later requests.
    login.Headers.append({QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/")});
    server.On(u"GET"_s, u"/login"_s, login);
    server.On(u"GET"_s, u"/next"_s, TStandinHttpServer::Text(200, "next"));
    TvmHTTPClient client;
    ASSERT_TRUE(client.Get(server.Url(u"/login"_s)));
    ASSERT_TRUE(client.Get(server.Url(u"/next"_s)));
    ASSERT_TRUE(client.Get(server.Url(u"/next"_s)));
    // The cookie is sent on both later requests, not just the one that immediately follows.
    EXPECT_EQ(server.Requests().value(1).Header(u"Cookie"_s), u"session=abc"_s);
    EXPECT_EQ(server.Requests().value(2).Header(u"Cookie"_s), u"session=abc"_s);
}

// A failing completion handler is the handler's failure, not a second event for the request:
// synchronous callers get the exception, asynchronous ones never see it cross the event loop.
TEST(HTTPClientTest, ThrowingCompletionHandlerGivesNoErrorEvent)
{
    TStandinHttpServer server;
    server.On(u"GET"_s, u"/r"_s, TStandinHttpServer::Text(200, "ok"));
    for (const bool asynchronous : {false, true}) {
        SCOPED_TRACE(asynchronous);
        TvmHTTPClient client;
        client.SetAsynchronous(asynchronous);
        TEvents events;
        events.Attach(client);
        // Replaces the completion handler that Attach installed; the error handler stays attached.
        client.OnRequestCompleted = [&](TvmHTTPClient *, const IHTTPResponse &) {
            ++events.Completed;
            throw Exception(u"handler failed"_s);
        };
        if (asynchronous) {
            EXPECT_NO_THROW(client.Get(server.Url(u"/r"_s)));
            ASSERT_TRUE(events.WaitForOne());
            QTest::qWait(50);
        } else {
            // The handler's exception comes straight out of a synchronous Get.
            EXPECT_THROW(client.Get(server.Url(u"/r"_s)), Exception);
        }
        EXPECT_EQ(events.Completed, 1);
        // In neither mode is the handler's failure turned into an error event.
        EXPECT_EQ(events.Errors, 0);
    }
}

// Ten connections run side by side, each on its own worker, and each reports once.
TEST(HTTPClientTest, TenConnectionsRunInParallel)
{
    TStandinHttpServer server;
    auto held = TStandinHttpServer::Text(200, "done");
    // Hold keeps each reply back until ReleaseHeld, so all ten requests are open at the same time.
    held.Hold = true;
    server.On(u"GET"_s, u"/held"_s, held);
    std::vector<std::unique_ptr<TvmHTTPClient>> clients;
    // Sized up front so the addresses captured by Attach stay valid.
    std::vector<TEvents> events(10);
    for (int i = 0; i < 10; ++i) {
        clients.push_back(std::make_unique<TvmHTTPClient>());
        clients.back()->SetAsynchronous(true);
        events[i].Attach(*clients.back());
        clients.back()->Get(server.Url(u"/held"_s));
    }
    // All ten requests reach the server before any reply is released, which shows they run side by
    // side.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 10; }, 30000));
    server.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(events.begin(), events.end(), [](const TEvents &E) { return E.Completed == 1; }); },
        30000));
    for (const TEvents &e : events) {
        EXPECT_EQ(e.Errors, 0);
        EXPECT_EQ(e.Response->ContentStream, "done");
    }
}
