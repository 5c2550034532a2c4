#include "StandinCommandLine.h"
#include "StandinTestSupport.h"
#include "TestCertificate.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Authorization header line for raw requests, ending in its own CR LF; rows add further headers or
// one more "\r\n" after it to close the request head.
const QByteArray AliceLine = "Authorization: Basic " + QByteArray("alice:secret").toBase64() + "\r\n";

// Sends AFirst on a new connection, then AThen once the server said "100 Continue", and reads
// until the server closes the connection.
QByteArray Exchange(quint16 APort, const QByteArray &AFirst, const QByteArray &AThen = {})
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, APort);
    // If the connection fails, the returned text holds no status line, so StatusLines yields an
    // empty list and the row fails visibly instead of hanging.
    if (!socket.waitForConnected(10000))
        return "not connected";
    socket.write(AFirst);
    QByteArray received;
    if (!AThen.isEmpty()) {
        // Reads until the whole interim answer, including its blank line, has arrived, so the body
        // goes out only after the server asked for it; a ten-second silence also ends the loop,
        // and the body is then sent anyway.
        while (!received.contains("100 Continue\r\n\r\n") && socket.waitForReadyRead(10000))
            received += socket.readAll();
        socket.write(AThen);
    }
    // Keeps reading while the server holds the connection open, so the loop normally ends when the
    // server closes; a connection left open ends only after a ten-second wait with no data.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        received += socket.readAll();
    // The last readAll picks up bytes that arrived together with the close.
    return received + socket.readAll();
}

QStringList StatusLines(const QByteArray &AReceived)
{
    // Also matches interim answers such as 100 Continue, and stops at the CR so the reason phrase
    // is kept without the line end; the pattern is static so it is compiled once.
    static const QRegularExpression statusLine(u"HTTP/1\\.1 \\d{3} [^\\r]*"_s);
    QStringList lines;
    for (const QRegularExpressionMatch &match : statusLine.globalMatch(QString::fromLatin1(AReceived)))
        lines.append(match.captured());
    return lines;
}

// Returns the same client so a call can be chained; FailuresByPath relies on this handler so that
// a dropped connection yields a null response, which it records as -1.
TvmHTTPClient *QuietClient(TvmHTTPClient &AClient)
{
    // Without a handler a transport failure would be raised.
    AClient.OnRequestError = [](TvmHTTPClient *, const QString &) {};
    return &AClient;
}

} // namespace

// Three GETs and a HEAD from one client must travel on one server connection, which works only if
// each answer is sized by Content-Length rather than chunked.
TEST(StandinFarmServerTest, TheClientTransportKeepsItsConnectionAlive)
{
    TStandinFarmServer server(QuietOptions());
    ASSERT_TRUE(server.Start());
    TvmHTTPClient client;
    qint64 versionLength = 0;
    for (const QString &path : {u"/version"_s, u"/group"_s, u"/company/editform"_s}) {
        const IHTTPResponse response = client.Get(server.RestUrl(path), AliceHeaders());
        ASSERT_TRUE(response);
        EXPECT_EQ(response->StatusCode, 200);
        // The length header must equal the bytes actually read; the next answer on the same
        // connection starts right after that many bytes.
        EXPECT_EQ(response->ContentLength, response->ContentStream.size());
        EXPECT_TRUE(response->GetHeaderValue(u"Transfer-Encoding"_s).isEmpty());
        EXPECT_EQ(response->ContentType(), u"application/json; charset=utf-8"_s);
        if (path == u"/version")
            versionLength = response->ContentLength;
    }
    // HEAD must announce the same length as the GET of /version but send no body; any body bytes
    // would be read as the start of a following answer.
    const IHTTPResponse head = client.Head(server.RestUrl(u"/version"_s), AliceHeaders());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->StatusCode, 200);
    EXPECT_EQ(head->ContentLength, versionLength);
    EXPECT_TRUE(head->ContentStream.isEmpty());

    const QList<TStandinRequest> requests = server.Requests();
    // Four entries: the three GETs and the HEAD.
    ASSERT_EQ(requests.size(), 4);
    for (const TStandinRequest &request : requests) {
        EXPECT_EQ(request.Connection, 1);
        // Every request having the same connection number and client port shows the client never
        // reconnected.
        EXPECT_EQ(request.RemotePort, requests.first().RemotePort);
    }
    EXPECT_EQ(requests.last().Method, u"HEAD");
}

TEST(StandinFarmServerTest, A64MiBUploadArrivesWhole)
{
    TStandinFarmServer server(QuietOptions());
    ASSERT_TRUE(server.Start());
    const QByteArray line = "1187;4;2025-03-14 05:42:10;12.4;0.98\r\n";
    // Repeats the CSV line past 64 MiB and cuts it to exactly 67108864 bytes, the figure the
    // server must report; in Base64 the JSON body grows to about 89.5 million bytes.
    const QByteArray file = line.repeated(64 * 1024 * 1024 / line.size() + 1).left(64 * 1024 * 1024);
    QBuffer body;
    body.setData(R"({"Data":{"ClassName":"TResultFile","ResultType":4,"FileContent":")" + file.toBase64() +
                 R"(","FileName":"big.csv"}})");
    body.open(QIODevice::ReadOnly);
    TvmHTTPClient client;
    const IHTTPResponse response = client.Post(server.RestUrl(u"/vms"_s), &body, AliceHeaders());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->StatusCode, 200);
    // On failure, the answer is printed so the server's verdict text shows.
    EXPECT_TRUE(response->ContentStream.contains("imported: 67108864 bytes")) << response->ContentStream.toStdString();
    // The logged body must be as large as the sent one, so no part was cut off; value(0) gives an
    // empty request when nothing was logged, so an empty log fails here instead of crashing.
    EXPECT_EQ(server.Requests().value(0).Body.size(), body.size());
}

TEST(StandinFarmServerTest, WireRules)
{
    // Request heads without their closing blank line, so a row can add more headers before ending
    // the head.
    const QByteArray version = "GET /restapi/V1/version HTTP/1.1\r\nHost: 127.0.0.1\r\n" + AliceLine;
    const QByteArray group = "GET /restapi/V1/group HTTP/1.1\r\nHost: 127.0.0.1\r\n" + AliceLine;
    // Each row sends First, sends Then only after a 100 Continue, and expects exactly these status
    // lines in this order.
    const struct
    {
        const char *Name;
        QByteArray First;
        QByteArray Then;
        QStringList Statuses;
    } rows[] = {
        {"pipelined requests are answered in order",
         version + "\r\n" + group + "Connection: close\r\n\r\n",
         {},
         {u"HTTP/1.1 200 OK"_s, u"HTTP/1.1 200 OK"_s}},
        {"blank lines between requests",
         "\r\n\r\n" + version + "Connection: close\r\n\r\n",
         {},
         {u"HTTP/1.1 200 OK"_s}},
        {"HTTP/1.0 closes after the answer",
         "GET /restapi/V1/version HTTP/1.0\r\n" + AliceLine + "\r\n",
         {},
         {u"HTTP/1.1 200 OK"_s}},
        {"Expect: 100-continue",
         "POST /restapi/V1/login HTTP/1.1\r\n" + AliceLine +
             "Content-Length: 2\r\nExpect: 100-continue\r\nConnection: close\r\n\r\n",
         "{}",
         {u"HTTP/1.1 100 Continue"_s, u"HTTP/1.1 200 OK"_s}},
        {"chunked body",
         "POST /restapi/V1/vms HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         {},
         {u"HTTP/1.1 411 Length Required"_s}},
        {"two different lengths",
         "POST /restapi/V1/vms HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
         {},
         {u"HTTP/1.1 400 Bad Request"_s}},
        {"no request line", "HELLO\r\n\r\n", {}, {u"HTTP/1.1 400 Bad Request"_s}},
        {"header without colon", "GET / HTTP/1.1\r\nNoColon\r\n\r\n", {}, {u"HTTP/1.1 400 Bad Request"_s}},
        {"head too large",
         "GET / HTTP/1.1\r\nX-Filler: " + QByteArray(70000, 'a') + "\r\n\r\n",
         {},
         {u"HTTP/1.1 431 Request Header Fields Too Large"_s}},
        {"body too large",
         "POST /restapi/V1/vms HTTP/1.1\r\nContent-Length: 2000000000\r\n\r\n",
         {},
         {u"HTTP/1.1 413 Payload Too Large"_s}},
    };
    // One server serves every row, but each Exchange opens a new connection.
    TStandinFarmServer server(QuietOptions());
    ASSERT_TRUE(server.Start());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        const QByteArray received = Exchange(server.Port(), row.First, row.Then);
        EXPECT_EQ(StatusLines(received), row.Statuses) << received.left(400).toStdString();
    }
    // Status lines cannot show which answer belongs to which request, so the pipelined pair is
    // sent again and the version text must come before the group text.
    const QByteArray pipelined = Exchange(server.Port(), version + "\r\n" + group + "Connection: close\r\n\r\n");
    EXPECT_LT(pipelined.indexOf("VERSION"), pipelined.indexOf("Milking staff"));
}

TEST(StandinFarmServerTest, FailuresByPath)
{
    const struct
    {
        const char *Name;
        QString RulePath;
        // Rule installed for RulePath; fields left out keep their defaults.
        TStandinFailure Failure;
        // Of three requests in a row; -1: no answer.
        QList<int> Statuses;
        // Expected body of the first answer; empty means it is not checked.
        QByteArray Body;
    } rows[] = {
        {"status", u"/version"_s, {.Status = 503}, {503, 503, 503}, "503 Service Unavailable"},
        {"status with a body, absolute path",
         u"/restapi/V1/version"_s,
         {.Status = 409, .Body = "busy"},
         {409, 409, 409},
         "busy"},
        {"once", u"version"_s, {.Status = 500, .Times = 1}, {500, 200, 200}, {}},
        {"drop twice", u"/version"_s, {.Drop = true, .Times = 2}, {-1, -1, 200}, {}},
        {"delay", u"/version"_s, {.DelayMs = 20}, {200, 200, 200}, {}},
        {"another path", u"/group"_s, {.Status = 500}, {200, 200, 200}, {}},
    };
    // Rule paths may be relative, start with a slash, or give the full /restapi/V1 path, and all
    // of them must hit /version; Times limits how many requests a rule affects, so "once" yields
    // 500, 200, 200.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        // A fresh server per row, so a Times counter used up in one row cannot carry into the
        // next.
        TStandinFarmServer server(QuietOptions());
        ASSERT_TRUE(server.Start());
        server.SetFailure(row.RulePath, row.Failure);
        TvmHTTPClient client;
        QuietClient(client);
        QList<int> statuses;
        QByteArray body;
        for (int i = 0; i < 3; ++i) {
            // Always /version; only the rule path differs between rows, which is how "another
            // path" shows a /group rule leaves /version alone.
            const IHTTPResponse response = client.Get(server.RestUrl(u"/version"_s), AliceHeaders());
            // A dropped connection gives a null response, recorded as -1.
            statuses.append(response ? response->StatusCode : -1);
            if (response && i == 0)
                body = response->ContentStream;
        }
        EXPECT_EQ(statuses, row.Statuses);
        if (!row.Body.isEmpty()) {
            EXPECT_EQ(body, row.Body);
        }
        QList<int> logged;
        for (const TStandinRequest &request : server.Requests())
            logged.append(request.Status);
        // The log records 0 for a dropped request, so expected -1 values are raised to 0: {-1, -1,
        // 200} becomes {0, 0, 200}, which also shows that dropped requests are still logged.
        QList<int> expected;
        for (int status : row.Statuses)
            expected.append(qMax(status, 0));
        EXPECT_EQ(logged, expected);
    }
}

TEST(StandinFarmServerTest, AHeldAnswerWaitsForItsReleaseWhileOthersGoOn)
{
    TStandinFarmServer server(QuietOptions());
    ASSERT_TRUE(server.Start());
    // Hold keeps the /vms answer back until ReleaseHeld is called.
    server.SetFailure(u"/vms"_s, {.Hold = true});
    TvmHTTPClient held;
    // Asynchronous, so Post returns at once and the test can send other requests while that answer
    // is held.
    held.SetAsynchronous(true);
    int heldStatus = 0;
    // heldStatus stays 0 until the completion callback runs; the checks below read 0 as "not
    // answered yet".
    held.OnRequestCompleted = [&](TvmHTTPClient *, const IHTTPResponse &AResponse) {
        heldStatus = AResponse->StatusCode;
    };
    QBuffer body;
    body.setData("{}");
    body.open(QIODevice::ReadOnly);
    held.Post(server.RestUrl(u"/vms"_s), &body, AliceHeaders());
    // Waits until the server has logged the POST, so the checks below run while it is really being
    // held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 1; }));

    TvmHTTPClient other;
    // A second client on its own connection must be served while the POST is held.
    const IHTTPResponse version = other.Get(server.RestUrl(u"/version"_s), AliceHeaders());
    ASSERT_TRUE(version);
    EXPECT_EQ(version->StatusCode, 200);
    // Gives the event loop a chance to deliver the held answer if it had been sent, so the 0 below
    // means it was not.
    QCoreApplication::processEvents();
    EXPECT_EQ(heldStatus, 0);

    server.ReleaseHeld();
    EXPECT_TRUE(QTest::qWaitFor([&] { return heldStatus != 0; }));
    // 400 because "{}" holds no result file; holding delays the answer without changing it.
    EXPECT_EQ(heldStatus, 400);
}

TEST(StandinFarmServerTest, TheLogKeepsEveryRequestAndPrintsNoCredentials)
{
    // Shared, so the test can read the printed log after the server has written it.
    auto printed = std::make_shared<TPrintedLog>();
    TStandinFarmServer server(QuietOptions(printed));
    ASSERT_TRUE(server.Start());
    TvmHTTPClient client;
    QBuffer body;
    body.setData(R"({"ClassName":"TQORLoginRequest","ClientType":1,"password":"secret"})");
    body.open(QIODevice::ReadOnly);
    TNetHeaders headers = AliceHeaders();
    headers.append({u"Accept-Language"_s, u"nl-NL"_s});
    ASSERT_TRUE(client.Post(server.RestUrl(u"/login?language=1043"_s), &body, headers));
    // This GET carries no credentials, so it is answered 401 and must still be logged.
    ASSERT_TRUE(client.Get(server.RestUrl(u"/version"_s)));

    const QList<TStandinRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    const TStandinRequest &login = requests[0];
    EXPECT_EQ(login.Method, u"POST");
    EXPECT_EQ(login.Path, u"/restapi/V1/login");
    EXPECT_EQ(login.Query, u"language=1043");
    // Header() must find the value under a lower-case name.
    EXPECT_EQ(login.Header(u"authorization"_s), AliceHeaders().first().Value);
    EXPECT_EQ(login.Header(u"Accept-Language"_s), u"nl-NL");
    // The first recorded header is Host, which the test never set, so the log holds the headers as
    // they came over the wire.
    EXPECT_EQ(login.Headers.first().first, u"Host");
    EXPECT_EQ(login.Body, body.data());
    EXPECT_EQ(login.Status, 200);
    EXPECT_EQ(requests[1].Status, 401);
    // Seq grows with each request, so the login comes first.
    EXPECT_LT(login.Seq, requests[1].Seq);

    // The printed text must mask credentials: the Authorization value becomes *** with only the
    // user name, and the password field in the body becomes ***; neither the password nor the
    // Base64 credentials may appear anywhere.
    const QString text = printed->Text();
    EXPECT_TRUE(text.contains(u"POST /restapi/V1/login?language=1043 -> 200"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Authorization: Basic *** (user alice)"_s));
    // The byte count is that of the body as sent.
    EXPECT_TRUE(text.contains(u"body: %1 bytes: {\"ClassName\":\"TQORLoginRequest\""_s.arg(body.size())));
    EXPECT_TRUE(text.contains(u"\"password\":\"***\"}"_s));
    EXPECT_TRUE(text.contains(u"GET /restapi/V1/version -> 401"_s));
    EXPECT_FALSE(text.contains(u"secret"_s));
    EXPECT_FALSE(text.contains(QString::fromLatin1(QByteArray("alice:secret").toBase64())));
}

TEST(StandinFarmServerTest, CommandLine)
{
    QTemporaryDir folder;
    // A generated certificate and key are written as PEM files, so the TLS options read real
    // files.
    const TTestCertificate certificate = MakeTestCertificate(u"Stand-in"_s, {u"localhost"_s}, {u"127.0.0.1"_s});
    const QString certFile = folder.filePath(u"cert.pem"_s);
    const QString keyFile = folder.filePath(u"key.pem"_s);
    for (const auto &[name, data] : {std::pair{certFile, certificate.CertificatePem}, {keyFile, certificate.KeyPem}}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // Returns the rule stored for a path; Status -1 stands for "no rule", so a missing path fails
    // the checks below.
    const auto failure = [](const TStandinOptions &AOptions, const QString &APath) {
        for (const auto &[path, rule] : AOptions.Failures)
            if (path == APath)
                return rule;
        return TStandinFailure{.Status = -1};
    };
    const struct
    {
        QStringList Arguments;
        QString Error;
        // Error is a text the error message must contain, and empty means parsing must succeed;
        // Check runs only on success.
        std::function<void(const TStandinOptions &)> Check;
    } rows[] = {
        {{},
         {},
         [](const TStandinOptions &AOptions) {
             EXPECT_EQ(AOptions.Port, 0);
             EXPECT_EQ(AOptions.VerdictKind, 0);
             EXPECT_TRUE(AOptions.VerdictWithMprId);
             EXPECT_EQ(AOptions.Language, u"nl");
             EXPECT_TRUE(AOptions.Failures.isEmpty());
             EXPECT_TRUE(AOptions.Certificate.isNull());
         }},
        {{u"--port"_s, u"8443"_s, u"--verdict"_s, u"1"_s, u"--no-mpr"_s, u"--language"_s, u"en"_s},
         {},
         [](const TStandinOptions &AOptions) {
             EXPECT_EQ(AOptions.Port, 8443);
             EXPECT_EQ(AOptions.VerdictKind, 1);
             EXPECT_FALSE(AOptions.VerdictWithMprId);
             EXPECT_EQ(AOptions.Language, u"en");
         }},
        {{u"--fail"_s, u"/vms=500"_s, u"--delay"_s, u"/vms=2000"_s, u"--drop"_s, u"/group"_s, u"--fail"_s,
          u"/restapi=503"_s},
         {},
         [&](const TStandinOptions &AOptions) {
             // --fail and --delay on /vms merge into one rule, so four options give three rules.
             EXPECT_EQ(AOptions.Failures.size(), 3);
             EXPECT_EQ(failure(AOptions, u"/vms"_s).Status, 500);
             EXPECT_EQ(failure(AOptions, u"/vms"_s).DelayMs, 2000);
             EXPECT_TRUE(failure(AOptions, u"/group"_s).Drop);
             EXPECT_EQ(failure(AOptions, u"/restapi"_s).Status, 503);
         }},
        {{u"--tls-cert"_s, certFile, u"--tls-key"_s, keyFile},
         {},
         [&](const TStandinOptions &AOptions) {
             EXPECT_EQ(AOptions.Certificate, certificate.Certificate);
             EXPECT_FALSE(AOptions.Key.isNull());
         }},
        {{u"--port"_s, u"70000"_s}, u"The port must be"_s, {}},
        {{u"--verdict"_s, u"2"_s}, u"The verdict must be"_s, {}},
        {{u"--fail"_s, u"/vms"_s}, u"--fail takes PATH=STATUS"_s, {}},
        {{u"--fail"_s, u"/vms=99"_s}, u"--fail takes PATH=STATUS"_s, {}},
        {{u"--delay"_s, u"/vms=soon"_s}, u"--delay takes"_s, {}},
        {{u"--tls-cert"_s, certFile}, u"both --tls-cert and --tls-key"_s, {}},
        {{u"--tls-cert"_s, keyFile, u"--tls-key"_s, certFile}, u"not PEM text"_s, {}},
        {{u"--tls-cert"_s, folder.filePath(u"none"_s), u"--tls-key"_s, keyFile}, u"Cannot read"_s, {}},
        {{u"--bogus"_s}, u"Unknown option 'bogus'"_s, {}},
        {{u"extra"_s}, u"Unexpected argument: extra"_s, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Arguments.join(u' ').toStdString());
        TStandinOptions options;
        // help starts true, so the check below proves the parser sets it to false when --help is
        // absent.
        bool help = true;
        QString error;
        const bool ok =
            ParseStandinCommandLine(QStringList{u"StandinFarmServer"_s} + row.Arguments, options, help, error);
        EXPECT_EQ(ok, row.Error.isEmpty());
        // Every string contains the empty string, so success rows check only ok here.
        EXPECT_TRUE(error.contains(row.Error)) << error.toStdString();
        EXPECT_FALSE(help);
        if (ok && row.Check)
            row.Check(options);
    }
    TStandinOptions options;
    bool help = false;
    QString error;
    // --help counts as success and sets help.
    EXPECT_TRUE(ParseStandinCommandLine({u"StandinFarmServer"_s, u"--help"_s}, options, help, error));
    EXPECT_TRUE(help);
}

TEST(StandinFarmServerTest, TheProgramPrintsItsPortFirstAndThenEveryRequest)
{
    QProcess program;
    // The program path comes from the STANDIN_SERVER_PROGRAM macro; no --port is given, so the
    // program chooses the port and reports it.
    program.start(QStringLiteral(STANDIN_SERVER_PROGRAM), {u"--verdict"_s, u"1"_s});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray output;
    // Reads until the first full line, which must be the PORT= line.
    while (!output.contains('\n') && program.waitForReadyRead(10000))
        output += program.readAllStandardOutput();
    // ^ ties the match to the start of the output, so the port must be the very first thing
    // printed.
    const QRegularExpressionMatch port = QRegularExpression(u"^PORT=(\\d+)\n"_s).match(QString::fromLatin1(output));
    ASSERT_TRUE(port.hasMatch()) << output.toStdString();

    TvmHTTPClient client;
    const IHTTPResponse response =
        client.Get(u"http://127.0.0.1:%1/restapi/V1/group"_s.arg(port.captured(1)), AliceHeaders());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->StatusCode, 200);
    // The request line is printed with the status it received, so reading goes on until that line
    // has come.
    while (!output.contains("GET /restapi/V1/group -> 200") && program.waitForReadyRead(10000))
        output += program.readAllStandardOutput();
    EXPECT_TRUE(output.contains("Authorization: Basic *** (user alice)")) << output.toStdString();
    // terminate asks the program to quit, and waitForFinished confirms that it does.
    program.terminate();
    EXPECT_TRUE(program.waitForFinished());
}
