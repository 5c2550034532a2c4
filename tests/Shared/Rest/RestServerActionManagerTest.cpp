#include "LogCapture.h"
#include "RestActionManagerFixture.h"
#include "uMultipartFormData.h"

#include <QCoreApplication>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The query as a sorted list, since the dictionary's order is not the insertion order.
QStringList QueryItems(const QString &AURL)
{
    const int mark = AURL.indexOf(u'?');
    QStringList items = mark < 0 ? QStringList() : AURL.mid(mark + 1).split(u'&');
    items.sort();
    return items;
}

// One row of the URL table: the manager's port, root and version, the action's path, an optional
// extra setup, and the expected URL split into the part before the query and the query items in
// any order.
struct TUrlCase
{
    const char *Name;
    int Port;
    QString Root;
    QString Version;
    QString Uri;
    // Null when a row needs no further setup; BuildsTheUrl checks for that before calling it.
    std::function<void(TRestAction &)> Configure;
    QString ExpectedBase;
    QStringList ExpectedQuery;
};

// Lets gtest print the row's name in failure messages instead of the bytes of the structure.
void PrintTo(const TUrlCase &ACase, std::ostream *AStream)
{
    *AStream << ACase.Name;
}

class RestActionUrlTest : public RestActionManagerTest, public ::testing::WithParamInterface<TUrlCase>
{
};

TEST_P(RestActionUrlTest, BuildsTheUrl)
{
    const TUrlCase &c = GetParam();
    // Server and protocol stay as SetUp left them; each row overrides only the port, root and
    // version.
    Manager->SetPort(c.Port);
    Manager->SetRestRootURI(c.Root);
    Manager->SetRestVersion(c.Version);
    // This action is never sent, so the test owns and deletes it through the unique_ptr.
    std::unique_ptr<TRestAction> action(Manager->CreateRestAction());
    action->SetRestURI(c.Uri);
    if (c.Configure)
        c.Configure(*action);
    const QString url = action->URL();
    // The search for '?' starts past the scheme's '//', and whatever follows the mark is compared
    // separately as query items.
    const int mark = url.indexOf(u'?', url.indexOf(u"//"_s) + 2);
    EXPECT_EQ(mark < 0 ? url : url.left(mark), c.ExpectedBase);
    QStringList expected = c.ExpectedQuery;
    expected.sort();
    EXPECT_EQ(QueryItems(url), expected);
}

// The rows show the rules together: port 80 is left out but 443 is written even over http. Root
// and version gain a leading slash and lose a trailing one, and a part that is only '/'
// disappears. Zero or negative ids add no parameter, and path arguments fill printf-style
// directives, with '%%' giving '%'.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestActionUrlTest,
    ::testing::Values(
        TUrlCase{"Port80Omitted",
                 80,
                 u"restapi/"_s,
                 QString(),
                 u"group"_s,
                 nullptr,
                 u"http://127.0.0.1/restapi/group"_s,
                 {}},
        TUrlCase{"Port443Written",
                 443,
                 u"/restapi"_s,
                 u"V1/"_s,
                 u"/group"_s,
                 nullptr,
                 u"http://127.0.0.1:443/restapi/V1/group"_s,
                 {}},
        TUrlCase{"LoneSlashesVanish",
                 8080,
                 u"/"_s,
                 u"/"_s,
                 u"/mpr/racknumbers/"_s,
                 [](TRestAction &a) { a.SetQueryParams([](IQueryParams &q) { q.Add(u"MPRID"_s, u"17"_s); }); },
                 u"http://127.0.0.1:8080/mpr/racknumbers"_s,
                 {u"MPRID=17"_s}},
        TUrlCase{"StandardParameters",
                 8080,
                 u"/restapi"_s,
                 QString(),
                 u"/herds"_s,
                 [](TRestAction &a) {
                     // Standard parameters use lower-case names and encoded values, so 'dev 1'
                     // becomes 'dev%201'; the active-only flag is sent with its own name as its
                     // value.
                     a.SetLanguageID(1043)
                         ->SetSourceID(5)
                         ->SetDeviceID(u"dev 1"_s)
                         ->SetQueryParams(TStandardQueryParams{sqpActiveOnly});
                 },
                 u"http://127.0.0.1:8080/restapi/herds"_s,
                 {u"language=1043"_s, u"sourceid=5"_s, u"deviceid=dev%201"_s, u"activeonly=activeonly"_s}},
        TUrlCase{"ZeroIdsGiveNoParameters",
                 8080,
                 QString(),
                 QString(),
                 u"/x"_s,
                 [](TRestAction &a) { a.SetLanguageID(0)->SetSourceID(-1); },
                 u"http://127.0.0.1:8080/x"_s,
                 {}},
        TUrlCase{"PathArgumentsAndPercent",
                 8080,
                 QString(),
                 QString(),
                 u"/racks/%d/%s/100%%"_s,
                 [](TRestAction &a) {
                     // The formatted path is not encoded: the space in 'a b' stays in the URL as
                     // it is.
                     a.SetRestURIArgs({qint64(42), u"a b"_s});
                 },
                 u"http://127.0.0.1:8080/racks/42/a b/100%"_s,
                 {}},
        // The query is not run through the format routine, and its keys and values are encoded.
        TUrlCase{"QueryIsEncodedNotFormatted",
                 8080,
                 QString(),
                 QString(),
                 u"/find"_s,
                 [](TRestAction &a) {
                     a.SetQueryParams([](IQueryParams &q) {
                         q.Add(u"name"_s, u"50% & more=yes"_s);
                         q.Add(u"k y"_s, u"-._~"_s);
                         // The accented letter is encoded as its two UTF-8 bytes, %C3%A9, while
                         // the characters '-._~' in the value before it stay literal.
                         q.Add(u"Koe"_s, u"M\u00e9lkkoe"_s);
                     });
                 },
                 u"http://127.0.0.1:8080/find"_s,
                 {u"name=50%25%20%26%20more%3Dyes"_s, u"k%20y=-._~"_s, u"Koe=M%C3%A9lkkoe"_s}},
        TUrlCase{"PathWithQueryGetsAmpersand",
                 8080,
                 QString(),
                 QString(),
                 u"/list?all=1"_s,
                 [](TRestAction &a) { a.SetLanguageID(2); },
                 u"http://127.0.0.1:8080/list"_s,
                 {u"all=1"_s, u"language=2"_s}}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(RestActionUrlPartsTest, PathParts)
{
    // Each row gives the text, whether a leading slash is wanted, whether a trailing one is, and
    // the result. Slashes are trimmed and added back as asked, and a part that is empty or only
    // '/' yields an empty string.
    const struct
    {
        QString Text;
        bool Leading;
        bool Trailing;
        QString Expected;
    } parts[] = {{u"restapi/"_s, true, false, u"/restapi"_s},
                 {u"V1/"_s, true, false, u"/V1"_s},
                 {u"/"_s, true, false, QString()},
                 {QString(), true, true, QString()},
                 {u"/a/"_s, false, true, u"a/"_s},
                 {u"a"_s, false, true, u"a/"_s}};
    for (const auto &c : parts)
        EXPECT_EQ(FormatURIPart(c.Text, c.Leading, c.Trailing), c.Expected) << c.Text.toStdString();
}

// SetRestURIArgs must copy its arguments: the std::string, the QString and the double are changed
// or leave scope before URL is built, yet the URL shows the values they had at the call.
TEST_F(RestActionManagerTest, PathArgumentsAreOwnedCopiesThatASecondCallReplaces)
{
    Manager->SetPort(8080);
    Manager->SetRestRootURI(QString());
    std::unique_ptr<TRestAction> action(Manager->CreateRestAction());
    action->SetRestURI(u"/cows/%s/%s/%.1f"_s);
    {
        std::string name = "Bella";
        QString herd = u"North"_s;
        double yield = 31.5;
        action->SetRestURIArgs({name.c_str(), herd, yield});
        // Overwriting the buffer that c_str pointed to would show up in the URL if only the
        // pointer had been kept.
        name.assign("Xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
        herd[0] = u'X';
        yield = 0;
    }
    EXPECT_EQ(action->URL(), u"http://127.0.0.1:8080/cows/Bella/North/31.5"_s);

    // 2^40 = 1099511627776 does not fit in 32 bits, so %d must take the full qint64. This second
    // call replaces the earlier three arguments rather than adding to them.
    action->SetRestURI(u"/cows/%d"_s)->SetRestURIArgs({qint64(1) << 40});
    EXPECT_EQ(action->URL(), u"http://127.0.0.1:8080/cows/1099511627776"_s);
    action->SetRestURIArgs({u"not a number"_s});
    // A string given for %d fails only when URL is built, as an EConvertError; setting the
    // arguments does not fail.
    EXPECT_THROW(action->URL(), EConvertError);
}

// SetRestURI strips a leading '/restapi' that repeats the root. The <dbid> and <HERDID> segments
// are filled from the manager's active ids each time URL is called.
TEST_F(RestActionManagerTest, PlaceholdersFollowTheManagersCurrentIds)
{
    Manager->SetPort(8080);
    std::unique_ptr<TRestAction> action(Manager->CreateRestAction());
    action->SetRestURI(u"/restapi/<dbid>/herds/<HERDID>/cows"_s);
    EXPECT_EQ(action->RestURI(), u"/<dbid>/herds/<HERDID>/cows"_s);
    // With no active database or herd, each placeholder segment is dropped together with its
    // slash, so '/restapi/<dbid>/herds/<HERDID>/cows' becomes '/restapi/herds/cows'.
    EXPECT_EQ(action->URL(), u"http://127.0.0.1:8080/restapi/herds/cows"_s);
    Manager->SetActiveDatabaseID(qint64(12));
    Manager->SetActiveHerdID(qint64(7));
    // The ids are set after the action was created and still change its URL, so the action reads
    // them from the manager when the URL is built.
    EXPECT_EQ(action->URL(), u"http://127.0.0.1:8080/restapi/12/herds/7/cows"_s);

    // Only the exact-case '/restapi' is stripped; '/RestApi' is kept as part of the path.
    action->SetRestURI(u"/RestApi/<DBID>"_s);
    EXPECT_EQ(action->RestURI(), u"/RestApi/<DBID>"_s);
    Manager->SetActiveDatabaseID(nullptr);
    // With no active database the capitalised '<DBID>' stays in the URL as written, unlike
    // '<dbid>' above.
    EXPECT_EQ(action->URL(), u"http://127.0.0.1:8080/restapi/RestApi/<DBID>"_s);

    // A %d directive with no arguments raises EConvertError when the URL is built.
    action->SetRestURI(u"/count/%d"_s);
    EXPECT_THROW(action->URL(), EConvertError);
    action->SetQueryParams([](IQueryParams &q) { q.Add(u"language"_s, u"1"_s); })->SetLanguageID(1);
    // Once the argument is there, the language parameter added both by hand and through
    // SetLanguageID collides as a duplicate key, so EListError is raised.
    action->SetRestURIArgs({1});
    EXPECT_THROW(action->URL(), EListError);
}

// SetURI takes scheme, host and port from a full URL and keeps only its path, dropping the query
// and the fragment; the action's version still goes between host and path.
TEST_F(RestActionManagerTest, SetUriTakesSchemeHostAndPort)
{
    std::unique_ptr<TRestAction> action(Manager->CreateRestAction());
    action->SetRestVersion(u"V1/"_s);
    action->SetURI(u"https://auth.example:9443/oauth/token?x=1#f"_s);
    EXPECT_EQ(action->URL(), u"https://auth.example:9443/V1/oauth/token"_s);
    action->SetURI(u"http://auth.example/token"_s);
    // Without an explicit port, http gives 80 and https gives 443; a text with no scheme raises
    // EConvertError.
    EXPECT_EQ(action->Port(), 80);
    action->SetURI(u"https://auth.example/token"_s);
    EXPECT_EQ(action->Port(), 443);
    EXPECT_THROW(action->SetURI(u"auth.example/token"_s), EConvertError);
}

TEST_F(RestActionManagerTest, BodiesAndContentTypes)
{
    std::unique_ptr<TRestAction> action(Manager->CreateRestAction());
    // A second SetContent replaces the first, and text content is sent as UTF-8 without setting a
    // content type.
    action->SetContent(u"first"_s)->SetContent(u"Gr\u00fc\u00dfe"_s);
    EXPECT_EQ(action->ContentStream(), QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                  "e"));
    EXPECT_TRUE(action->ContentType().isEmpty());
    action->SetContentJson(u"{}"_s);
    EXPECT_EQ(action->ContentType(), u"application/json"_s);

    // Keys are encoded like values: "&", "=" and quotes in a key can no longer split the body.
    IQueryParams form;
    // Spaces become '+', and the key's '&' and '=' are encoded. In the value, quotes become %22
    // and '~' becomes %7E, while '!$'()*-.@_' stay literal.
    form.Add(u"user name&x=1"_s, u"J\u00f6rg \"Q\" !$'()*-.@_~"_s);
    action->SetContentXWWWForm(form);
    EXPECT_EQ(action->ContentType(), u"application/x-www-form-urlencoded"_s);
    EXPECT_EQ(action->ContentStream(), QByteArray("user+name%26x%3D1=J%C3%B6rg+%22Q%22+!$'()*-.@_%7E"));
    // Adding the same key twice to an IQueryParams raises EListError.
    EXPECT_THROW(form.Add(u"user name&x=1"_s, u"again"_s), EListError);

    TvmMultipartFormData multipart;
    multipart.AddField(u"a"_s, u"1"_s);
    // SetContentMultipart appends the multipart body after the content already set, so the stream
    // starts with 'pre' followed by the boundary line; the content type carries the same boundary.
    action->SetContent(u"pre"_s)->SetContentMultipart(multipart);
    EXPECT_TRUE(action->ContentStream().startsWith("pre--" + multipart.Boundary().toLatin1()));
    EXPECT_EQ(action->ContentType(), u"multipart/form-data; boundary="_s + multipart.Boundary());

    // A content file sets application/octet-stream and makes SendsContentFile true; changing the
    // content type to that type with an added parameter turns SendsContentFile off.
    action->SetContentFile(u"/tmp/file.bin"_s);
    EXPECT_EQ(action->ContentType(), u"application/octet-stream"_s);
    EXPECT_TRUE(action->SendsContentFile());
    action->SetContentType(u"application/octet-stream; x=1"_s);
    EXPECT_FALSE(action->SendsContentFile());
}

// The authentication mode and credentials given to the manager, and the Authorization header
// expected on every request; the expectation is empty when no header may be sent.
struct TCredentialCase
{
    const char *Name;
    TAuthenticationMode Mode;
    QString Username;
    QString Password;
    QString Token;
    QString Expected;
};

void PrintTo(const TCredentialCase &ACase, std::ostream *AStream)
{
    *AStream << ACase.Name;
}

class RestActionHeaderTest : public RestActionManagerTest, public ::testing::WithParamInterface<TCredentialCase>
{
};

// Each row is checked on one synchronous and one queued request, so both paths must send
// Authorization, Accept and User-Agent the same way.
TEST_P(RestActionHeaderTest, AuthorizationHeaderSyncAndQueued)
{
    const TCredentialCase &c = GetParam();
    Server.On(u"GET"_s, u"/restapi/ping"_s, TStandinHttpServer::Text(200, "pong"));
    Manager->SetAuthenticationMode(c.Mode);
    Manager->SetUsername(c.Username);
    Manager->SetPassword(c.Password);
    Manager->SetOAuth2AccessToken(c.Token);
    Manager->SetAccept(u"application/json"_s);

    IRestResultPtr result;
    Manager->CreateRestAction()->SetRestURI(u"/ping"_s)->Get(result);
    ASSERT_TRUE(result && result->GetSuccessful());
    int done = 0;
    Manager->CreateRestAction()->SetRestURI(u"/ping"_s)->GetASync([&](const IRestResultPtr &) { ++done; });
    ASSERT_TRUE(WaitFor([&] { return done == 1; }));

    const auto requests = Server.Requests();
    ASSERT_EQ(requests.size(), 2);
    for (const auto &request : requests) {
        EXPECT_EQ(request.Header(u"Authorization"_s), c.Expected);
        // An empty expectation requires the header to be absent altogether, not merely sent with
        // an empty value.
        EXPECT_EQ(request.HasHeader(u"Authorization"_s), !c.Expected.isEmpty());
        EXPECT_EQ(request.Header(u"Accept"_s), u"application/json"_s);
        EXPECT_EQ(request.Header(u"User-Agent"_s), u"VELMORA-Tarn Rest Client"_s);
    }
    EXPECT_TRUE(PoolIsIdle());
}

// Basic mode sends base64 of 'username:password' in UTF-8, on one line. OAuth2 sends the access
// token as Bearer and ignores user and password, and amNone sends no Authorization header.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestActionHeaderTest,
    ::testing::Values(
        TCredentialCase{"Basic", amBasic, u"farmer"_s, u"milk"_s, QString(), u"Basic ZmFybWVyOm1pbGs="_s},
        // Longer than 57 bytes of UTF-8: still one line.
        TCredentialCase{"LongBasic", amBasic, u"b\u00e4uerin.mit.einem.sehr.langen.namen"_s,
                        u"und-einem-noch-l\u00e4ngeren-kennwort"_s, QString(),
                        u"Basic "_s + QString::fromLatin1(QStringLiteral("b\u00e4uerin.mit.einem.sehr.langen.namen:und-"
                                                                         "einem-noch-l\u00e4ngeren-kennwort")
                                                              .toUtf8()
                                                              .toBase64())},
        TCredentialCase{"Bearer", amOAuth2, u"u"_s, u"p"_s, u"tok-123"_s, u"Bearer tok-123"_s},
        TCredentialCase{"None", amNone, u"u"_s, u"p"_s, QString(), QString()}),
    [](const auto &info) { return std::string(info.param.Name); });

struct TStatusCase
{
    const char *Name;
    int Status;
    QByteArray ContentType;
    QByteArray Body;
    QList<std::pair<QByteArray, QByteArray>> Headers;
    bool Successful;
    QString Content;
    // Expected reports: server-exception procedure, server-error procedure.
    int Exceptions;
    int Errors;
};

void PrintTo(const TStatusCase &ACase, std::ostream *AStream)
{
    *AStream << ACase.Name;
}

class RestActionStatusTest : public RestActionManagerTest, public ::testing::WithParamInterface<TStatusCase>
{
};

// Every row is run queued and synchronous; each delivers one result and leaves the pool idle.
TEST_P(RestActionStatusTest, RoutesTheResult)
{
    // Each row is served under the same path, and the two runs share the busy manager, so the hide
    // count adds up to 2.
    const TStatusCase &c = GetParam();
    TStandinHttpServer::TReply reply;
    reply.Status = c.Status;
    reply.ContentType = c.ContentType;
    reply.Body = c.Body;
    reply.Headers = c.Headers;
    Server.On(u"GET"_s, u"/restapi/item"_s, reply);
    auto busy = std::make_shared<TCountingBusyManager>();

    QList<IRestResultPtr> results;
    Manager->CreateRestAction()
        ->SetRestURI(u"/item"_s)
        ->SetBusyManager(busy)
        ->GetASync([&](const IRestResultPtr &AResult) { results.append(AResult); });
    ASSERT_TRUE(WaitFor([&] { return !results.isEmpty(); }));
    // One more pass of the event loop after the first result arrives gives a duplicate delivery
    // the chance to show up before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0]->GetSuccessful(), c.Successful);
    EXPECT_TRUE(results[0]->GetContent().contains(c.Content)) << results[0]->GetContent().toStdString();
    EXPECT_EQ(ServerExceptions.size(), c.Exceptions);
    EXPECT_EQ(ServerErrors.size(), c.Errors);
    EXPECT_EQ(busy->Hides, 1);
    // The busy manager is shared with the action, so one remaining owner means the action and its
    // copy of the pointer were destroyed.
    EXPECT_EQ(busy.use_count(), 1) << "the action was not released";
    EXPECT_TRUE(PoolIsIdle());

    // The synchronous result-procedure form: the exception procedure runs inside the run, and
    // the unhandled failure then also reaches the error procedure.
    ServerExceptions.clear();
    ServerErrors.clear();
    results.clear();
    Manager->CreateRestAction()->SetRestURI(u"/item"_s)->SetBusyManager(busy)->Get([&](const IRestResultPtr &AResult) {
        results.append(AResult);
    });
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0]->GetContent().contains(c.Content)) << results[0]->GetContent().toStdString();
    EXPECT_EQ(ServerExceptions.size(), c.Exceptions);
    // In this form every failure reaches the error procedure once. Trace for JsonServerException:
    // the queued run gave one exception and no error, while this run gives one of each.
    EXPECT_EQ(ServerErrors.size(), c.Successful ? 0 : 1);
    EXPECT_EQ(busy->Hides, 2);
    EXPECT_EQ(busy.use_count(), 1);
    EXPECT_TRUE(PoolIsIdle());
}

// Statuses from 200 to 299 succeed, with 299 as the edge; 403 and 418 fail to the error procedure.
// A JSON 500 carrying ExceptionMessage and BugReport goes only to the exception procedure in the
// queued form.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestActionStatusTest,
    ::testing::Values(TStatusCase{"Ok", 200, "application/json", R"({"a":1})", {}, true, u"{\"a\":1}"_s, 0, 0},
                      TStatusCase{"Edge299", 299, "text/plain", "fine", {}, true, u"fine"_s, 0, 0},
                      TStatusCase{"Forbidden", 403, "text/plain", "no", {}, false, u"no"_s, 0, 1},
                      TStatusCase{"Teapot", 418, "text/plain", "tea", {}, false, u"tea"_s, 0, 1},
                      TStatusCase{"JsonServerException",
                                  500,
                                  "application/json",
                                  R"({"ExceptionMessage":"boom","BugReport":"trace"})",
                                  {},
                                  false,
                                  u"{\"ExceptionMessage\":\"boom\",\"BugReport\":\"trace\"}"_s,
                                  1,
                                  0},
                      // Not JSON: the exception procedure cannot read it, so the error procedure gets it.
                      TStatusCase{
                          "PlainServerError", 500, "text/plain", "<html>oops", {}, false, u"<html>oops"_s, 0, 1},
                      // A body that cannot be inflated is one unsuccessful result, not an exception.
                      TStatusCase{"BrokenGzip",
                                  200,
                                  "application/json",
                                  "not gzip at all",
                                  {{"Content-Encoding", "gzip"}},
                                  false,
                                  u"gzip"_s,
                                  0,
                                  1}),
    [](const auto &info) { return std::string(info.param.Name); });

// Three bodies over two verbs: a multipart form with a file part, a temporary file sent as raw
// bytes, and queued JSON through PUT. The first two are synchronous, so the server records them in
// this order.
TEST_F(RestActionManagerTest, BodiesReachTheServer)
{
    Server.On(u"POST"_s, u"/restapi/up"_s, TStandinHttpServer::Text(200, "ok"));
    Server.On(u"PUT"_s, u"/restapi/up"_s, TStandinHttpServer::Text(200, "ok"));
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("file bytes");
    file.close();

    // One out-result is reused; each synchronous Post finishes before returning, and only the
    // server's records are checked.
    IRestResultPtr result;
    TvmMultipartFormData form;
    form.AddField(u"a"_s, u"1"_s);
    form.AddFileContent(u"f"_s, u"r.txt"_s, u"text/plain"_s, "robot");
    Manager->CreateRestAction()->SetRestURI(u"/up"_s)->SetContentMultipart(form)->Post(result);
    Manager->CreateRestAction()->SetRestURI(u"/up"_s)->SetContentFile(file.fileName())->Post(result);
    int done = 0;
    Manager->CreateRestAction()
        ->SetRestURI(u"/up"_s)
        ->SetContentJson(u"{\"q\":1}"_s)
        ->PutASync([&](const IRestResultPtr &) { ++done; });
    ASSERT_TRUE(WaitFor([&] { return done == 1; }));

    const auto requests = Server.Requests();
    ASSERT_EQ(requests.size(), 3);
    ASSERT_EQ(requests[0].Parts.size(), 2);
    EXPECT_EQ(requests[0].Parts[1].FileName, u"r.txt"_s);
    EXPECT_EQ(requests[0].Parts[1].Content, QByteArray("robot"));
    EXPECT_TRUE(requests[0].Header(u"Content-Type"_s).startsWith(u"multipart/form-data; boundary="_s));
    EXPECT_EQ(requests[1].Body, QByteArray("file bytes"));
    EXPECT_EQ(requests[1].Header(u"Content-Type"_s), u"application/octet-stream"_s);
    EXPECT_EQ(requests[2].Body, QByteArray("{\"q\":1}"));
    EXPECT_EQ(requests[2].Header(u"Content-Type"_s), u"application/json"_s);
}

// Credentials are copied into an action when CreateRestAction is called: 'first' still sends anna
// although the manager holds bert before it is sent.
TEST_F(RestActionManagerTest, QueuedActionsCarryTheirOwnCredentials)
{
    Server.On(u"GET"_s, u"/restapi/who"_s, TStandinHttpServer::Text(200, "ok"));
    Manager->SetUsername(u"anna"_s);
    TRestAction *first = Manager->CreateRestAction();
    Manager->SetUsername(u"bert"_s);
    TRestAction *second = Manager->CreateRestAction();
    int done = 0;
    first->SetRestURI(u"/who"_s)->GetASync([&](const IRestResultPtr &) { ++done; });
    second->SetRestURI(u"/who"_s)->GetASync([&](const IRestResultPtr &) { ++done; });
    ASSERT_TRUE(WaitFor([&] { return done == 2; }));
    QStringList headers;
    for (const auto &request : Server.Requests()) {
        // Exactly one Authorization header per request, matched without regard to case, so the
        // action's copy never adds to the manager's.
        int count = 0;
        for (const auto &header : request.Headers)
            count += header.first.compare(u"Authorization"_s, Qt::CaseInsensitive) == 0;
        EXPECT_EQ(count, 1);
        headers.append(request.Header(u"Authorization"_s));
    }
    // The two queued requests may reach the server in either order, hence the sort before
    // comparing.
    headers.sort();
    EXPECT_EQ(headers, (QStringList{u"Basic "_s + QString::fromLatin1(QByteArray("anna:milk").toBase64()),
                                    u"Basic "_s + QString::fromLatin1(QByteArray("bert:milk").toBase64())}));
}

// The client asks for 'gzip, deflate' and inflates a gzip body before handing the content out.
TEST_F(RestActionManagerTest, GzipReplyDecodes)
{
    TStandinHttpServer::TReply reply = TStandinHttpServer::Json(200, {});
    reply.Body = TStandinHttpServer::Gzip(R"({"ok":true})");
    reply.Headers = {{"Content-Encoding", "gzip"}};
    Server.On(u"GET"_s, u"/restapi/z"_s, reply);
    IRestResultPtr result;
    Manager->CreateRestAction()->SetRestURI(u"/z"_s)->Get(result);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetContent(), u"{\"ok\":true}"_s);
    EXPECT_EQ(Server.Requests().value(0).Header(u"Accept-Encoding"_s), u"gzip, deflate"_s);

    // HEAD gets the same headers without the body: still a successful reply.
    Manager->CreateRestAction()->SetRestURI(u"/z"_s)->Head(result);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->GetSuccessful()) << result->GetContent().toStdString();
    EXPECT_EQ(result->GetContentStream()->size(), 0);
}

// With no server-error procedure, the synchronous form throws an Exception. Its message joins the
// status, the status text ('Unknown statuscode : 410' for 410), a blank line and the body. The
// indicator is still hidden and the action released.
TEST_F(RestActionManagerTest, DefaultErrorTextWithoutProcedure)
{
    Manager->SetServerErrorProc(nullptr);
    Server.On(u"GET"_s, u"/restapi/gone"_s, TStandinHttpServer::Text(410, "away"));
    auto busy = std::make_shared<TCountingBusyManager>();
    try {
        Manager->CreateRestAction()->SetRestURI(u"/gone"_s)->SetBusyManager(busy)->Get([](const IRestResultPtr &) {});
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Server Error (410): Unknown statuscode : 410\r\n\r\naway"_s);
    }
    EXPECT_EQ(busy->Hides, 1);
    EXPECT_EQ(busy.use_count(), 1);
    EXPECT_TRUE(PoolIsIdle());

    // Queued: the exception stops in the handler, the queue goes on.
    int done = 0;
    // Two queued failures in a row, to show that the thrown error stops inside the handler and the
    // second one still runs.
    for (int i = 0; i < 2; ++i)
        Manager->CreateRestAction()->SetRestURI(u"/gone"_s)->GetASync([&](const IRestResultPtr &) { ++done; });
    ASSERT_TRUE(WaitFor([&] { return done == 2 && PoolIsIdle(); }));
}

// A refused connection gives status 0 and the fixed text 'Unable to connect to server.', in the
// out-result form as well as the queued one.
TEST_F(RestActionManagerTest, ClosedPortSynchronousAndQueued)
{
    Manager->SetPort(ClosedPort());
    auto busy = std::make_shared<TCountingBusyManager>();
    IRestResultPtr result;
    Manager->CreateRestAction()->SetRestURI(u"/x"_s)->SetBusyManager(busy)->Get(result);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->GetSuccessful());
    EXPECT_EQ(result->GetHTTPStatus(), 0);
    EXPECT_EQ(result->GetContent(), u"Unable to connect to server."_s);
    EXPECT_EQ(busy->Hides, 2) << "the error handler and the verb";
    EXPECT_EQ(busy.use_count(), 1);
    EXPECT_TRUE(PoolIsIdle());

    TRestAction *action = nullptr;
    QList<IRestResultPtr> results;
    action = Manager->CreateRestAction();
    TRestActionHandle returned = action->SetRestURI(u"/x"_s)->SetBusyManager(busy)->PostASync(
        [&](const IRestResultPtr &AResult) { results.append(AResult); });
    // The handle returned by PostASync compares equal to the action pointer it stands for.
    EXPECT_EQ(returned, action);
    ASSERT_TRUE(WaitFor([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results[0]->GetContent(), u"Unable to connect to server."_s);
    // Only the queued call was routed: the earlier out-result call added nothing, so the list
    // holds a single status 0.
    EXPECT_EQ(ServerErrors, QList<int>{0});
    EXPECT_EQ(busy.use_count(), 1);
    EXPECT_TRUE(PoolIsIdle());
}

// Ten slow requests queued at once: nine start and one waits while one connection stays free. The
// counts are read without running the event loop, so the transfers start within the GetASync calls
// themselves.
TEST_F(RestActionManagerTest, NineQueuedRunWhileOneConnectionStaysForSynchronousCalls)
{
    TGate gate;
    Server.On(u"GET"_s, u"/restapi/slow"_s, [&gate](const auto &) {
        gate.Wait();
        return TStandinHttpServer::Text(200, "late");
    });
    int done = 0;
    for (int i = 0; i < 10; ++i)
        Manager->CreateRestAction()->SetRestURI(u"/slow"_s)->GetASync([&](const IRestResultPtr &AResult) {
            EXPECT_TRUE(AResult->GetSuccessful());
            ++done;
        });
    EXPECT_EQ(Manager->FreeConnectionCount(), 1);
    EXPECT_EQ(Manager->QueuedActionCount(), 1);
    EXPECT_EQ(Manager->TrackedConnectionCount(), 9);
    ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == 9; }));

    // Meanwhile a synchronous request runs on the connection the pump kept free.
    Server.On(u"GET"_s, u"/restapi/now"_s, TStandinHttpServer::Text(200, "now"));
    IRestResultPtr result;
    // Finishes while the nine queued requests are still held at the gate, so it did not wait
    // behind the queue.
    Manager->CreateRestAction()->SetRestURI(u"/now"_s)->Get(result);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetContent(), u"now"_s);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(gate.Waiting(), 9);
    EXPECT_EQ(Manager->FreeConnectionCount(), 1);
    EXPECT_EQ(Manager->QueuedActionCount(), 1);

    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return done == 10 && PoolIsIdle(); }));
    // Ten, not nine: the queued tenth has now passed the open gate, and the counter is never
    // lowered.
    EXPECT_EQ(gate.Waiting(), 10);
}

// The connection a queued request has just given back is the next one taken, and a synchronous
// request finds it ready at once.
TEST_F(RestActionManagerTest, SynchronousRequestTakesTheConnectionJustReturned)
{
    // Each round sends a queued ping and then a synchronous one, with the recorded requests
    // cleared each time, so the pair can be compared on its own.
    Server.On(u"GET"_s, u"/restapi/ping"_s, TStandinHttpServer::Text(200, "pong"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Server.ClearRequests();
        int done = 0;
        Manager->CreateRestAction()->SetRestURI(u"/ping"_s)->GetASync([&](const IRestResultPtr &) { ++done; });
        ASSERT_TRUE(WaitFor([&] { return done == 1; }));
        IRestResultPtr result;
        Manager->CreateRestAction()->SetRestURI(u"/ping"_s)->Get(result);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->GetSuccessful()) << result->GetContent().toStdString();
        const auto requests = Server.Requests();
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[1].RemotePort, requests[0].RemotePort);
        EXPECT_TRUE(PoolIsIdle());
    }
}

// Three queued actions: a result procedure that throws, a path with %d and no argument, and a
// plain one behind them. The throw is contained, the format failure becomes an unsuccessful result
// naming the format error, and the third still runs.
TEST_F(RestActionManagerTest, FaultsInHandlersStillFinishEveryAction)
{
    Server.On(u"GET"_s, u"/restapi/ok"_s, TStandinHttpServer::Text(200, "ok"));
    auto busy = std::make_shared<TCountingBusyManager>();
    int calls = 0;
    QList<IRestResultPtr> failures;

    // A result procedure that throws.
    Manager->CreateRestAction()->SetRestURI(u"/ok"_s)->SetBusyManager(busy)->GetASync([&](const IRestResultPtr &) {
        ++calls;
        throw Exception(u"procedure failed"_s);
    });
    // A path whose format directive has no argument fails while the pump starts it.
    Manager->CreateRestAction()
        ->SetRestURI(u"/ok/%d"_s)
        ->SetBusyManager(busy)
        ->GetASync([&](const IRestResultPtr &AResult) { failures.append(AResult); });
    // A request behind them still runs.
    int later = 0;
    Manager->CreateRestAction()->SetRestURI(u"/ok"_s)->GetASync([&](const IRestResultPtr &) { ++later; });

    ASSERT_TRUE(WaitFor([&] { return calls == 1 && later == 1 && PoolIsIdle(); }));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_FALSE(failures[0]->GetSuccessful());
    EXPECT_TRUE(failures[0]->GetContent().contains(u"Format"_s)) << failures[0]->GetContent().toStdString();
    // Two hides, one for each of the two actions that had the busy manager; the third action had
    // none.
    EXPECT_EQ(busy->Hides, 2);
    EXPECT_EQ(busy.use_count(), 1);
}

// A busy indicator that fails to hide must not cost a queued request that failed in the
// transport its result, its connection or the queue behind it.
TEST_F(RestActionManagerTest, TransportFailureFinishesTheActionWhenHidingTheIndicatorThrows)
{
    // Counts before throwing, so the tally shows that the hide was attempted.
    class TThrowingBusyManager : public TCountingBusyManager
    {
    public:
        void HideBusy() override
        {
            TCountingBusyManager::HideBusy();
            throw Exception(u"indicator gone"_s);
        }
    };
    Manager->SetPort(ClosedPort());
    auto busy = std::make_shared<TThrowingBusyManager>();
    QList<IRestResultPtr> results;
    Manager->CreateRestAction()->SetRestURI(u"/x"_s)->SetBusyManager(busy)->GetASync(
        [&](const IRestResultPtr &AResult) { results.append(AResult); });
    ASSERT_TRUE(WaitFor([&] { return !results.isEmpty() && PoolIsIdle(); }));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0]->GetContent(), u"Unable to connect to server."_s);
    EXPECT_EQ(ServerErrors, QList<int>{0});
    // At least one hide, since more than one attempt is allowed after the first one throws.
    EXPECT_GE(busy->Hides, 1);
    EXPECT_EQ(busy.use_count(), 1);
}

// Four MiB arrive in several reads, so the progress procedure and the indicator's 'Receiving
// data...' update both fire; the last count read equals the body size.
TEST_F(RestActionManagerTest, ProgressAndAbortThroughReceiveData)
{
    const QByteArray big(4 * 1024 * 1024, 'x');
    Server.On(u"GET"_s, u"/restapi/big"_s, TStandinHttpServer::Text(200, big));
    auto busy = std::make_shared<TCountingBusyManager>();
    qint64 lastRead = 0;
    IRestResultPtr result;
    Manager->CreateRestAction()
        ->SetRestURI(u"/big"_s)
        ->SetBusyManager(busy)
        ->SetShowProgressOnBusyController(true)
        ->SetProgressProc([&](qint64 ARead, qint64) { lastRead = ARead; })
        ->Get(result);
    ASSERT_TRUE(result && result->GetSuccessful());
    EXPECT_EQ(lastRead, big.size());
    EXPECT_GT(busy->Updates, 0);
    EXPECT_EQ(busy->LastUpdate, u"Receiving data..."_s);

    QList<IRestResultPtr> results;
    TRestAction *action = Manager->CreateRestAction();
    // Calling Abort from inside the progress procedure stops the transfer; the result reads as a
    // failed connection and the pool still becomes idle.
    action->SetRestURI(u"/big"_s)->SetProgressProc([&](qint64, qint64) { action->Abort(); });
    action->GetASync([&](const IRestResultPtr &AResult) { results.append(AResult); });
    ASSERT_TRUE(WaitFor([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results[0]->GetContent(), u"Unable to connect to server."_s);
    EXPECT_TRUE(PoolIsIdle());
}

// An action aborted before it is sent fails as an abort always did, whether anything watches
// its progress or not and whatever its method (a HEAD reply has no body to report progress on):
// its procedure hears the transport's abort, the error handling gets it unless the out-result
// form was used, and the server never hears of the request.
TEST_F(RestActionManagerTest, AnActionAbortedBeforeItIsSentFails)
{
    // Every method answers, so any request that did reach the server would be recorded and fail
    // the final check.
    for (const QString &method : {u"GET"_s, u"POST"_s, u"DELETE"_s, u"HEAD"_s})
        Server.On(method, u"/restapi/x"_s, TStandinHttpServer::Text(200, "ok"));
    using TSend = std::function<void(TRestAction *, const TRestResultProc &)>;
    const struct
    {
        const char *Name;
        TSend Send;
        // Whether the error procedure should see status 0; it is false only for the out-result
        // form.
        bool Routed;
    } cases[] = {
        {"GetASync", [](TRestAction *A, const TRestResultProc &P) { A->GetASync(P); }, true},
        {"GetASync watching progress",
         [](TRestAction *A, const TRestResultProc &P) { A->SetProgressProc([](qint64, qint64) {})->GetASync(P); },
         true},
        {"PostASync", [](TRestAction *A, const TRestResultProc &P) { A->SetContentJson(u"{}"_s)->PostASync(P); }, true},
        {"HeadASync", [](TRestAction *A, const TRestResultProc &P) { A->HeadASync(P); }, true},
        {"Get, out result",
         [](TRestAction *A, const TRestResultProc &P) {
             // The out-result form is wrapped so that each row feeds the same collector.
             IRestResultPtr result;
             A->Get(result);
             P(result);
         },
         false},
        {"Delete, result procedure", [](TRestAction *A, const TRestResultProc &P) { A->Delete(P); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Assigned, not cleared: Qt compares a cleared list with an empty one by memcmp on a null
        // pointer, which the sanitizer refuses.
        ServerErrors = {};
        auto busy = std::make_shared<TCountingBusyManager>();
        QList<IRestResultPtr> results;
        TRestAction *action = Manager->CreateRestAction()->SetRestURI(u"/x"_s)->SetBusyManager(busy);
        // Abort comes before any verb, so the action is already cancelled when its verb runs.
        action->Abort();
        c.Send(action, [&](const IRestResultPtr &AResult) { results.append(AResult); });
        ASSERT_TRUE(WaitFor([&] { return !results.isEmpty() && PoolIsIdle(); }));
        ASSERT_EQ(results.size(), 1);
        ASSERT_TRUE(results[0]);
        EXPECT_FALSE(results[0]->GetSuccessful());
        EXPECT_EQ(results[0]->GetContent(), u"Unable to connect to server."_s);
        EXPECT_EQ(results[0]->GetTransportError(), u"The request was aborted"_s);
        EXPECT_EQ(ServerErrors, c.Routed ? QList<int>{0} : QList<int>{});
        EXPECT_GE(busy->Hides, 1);
        EXPECT_EQ(busy.use_count(), 1) << "the action was released";
    }
    EXPECT_TRUE(Server.Requests().isEmpty());
}

// Destroying the manager while nine transfers run and three wait must delete all twelve actions
// without calling a procedure, even when the held replies arrive after the gate opens.
TEST_F(RestActionManagerTest, DestroyingTheManagerWithTransfersInFlight)
{
    TGate gate;
    Server.On(u"GET"_s, u"/restapi/slow"_s, [&gate](const auto &) {
        gate.Wait();
        return TStandinHttpServer::Text(200, "late");
    });
    auto busy = std::make_shared<TCountingBusyManager>();
    int called = 0;
    for (int i = 0; i < 12; ++i)
        Manager->CreateRestAction()
            ->SetRestURI(u"/slow"_s)
            ->SetBusyManager(busy)
            ->GetASync([&](const IRestResultPtr &) { ++called; });
    ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == 9; }));
    Manager.reset();
    gate.Open();
    // A short pump gives any late reply or queued event the chance to call a procedure before the
    // count is read.
    QTest::qWait(50);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(busy.use_count(), 1) << "every action was deleted";
}

class RestActionOAuth2Test : public RestActionManagerTest
{
protected:
    void SetUp() override
    {
        RestActionManagerTest::SetUp();
        Manager->SetAuthenticationMode(amOAuth2);
        Manager->SetClientID(u"client"_s);
        Manager->SetOAuth2TokenURI(Server.Url(u"/oauth/token"_s));
        Manager->SetOAuth2Failed([this](TSORestOAuth2UnsuccessfulError AError, const QString &ADescription) {
            Failures.append(QString::number(AError) + u'|' + ADescription);
        });
        Manager->SetConnectionError([this] { ++ConnectionErrors; });
    }

    // Each token request gets a fresh pair numbered by Issued (the nth call answers tok<n> and
    // r<n>) together with the given redirect_uri, so tests can tell which token a request carried.
    void AnswerTokens(const QString &ARedirect)
    {
        Server.On(u"POST"_s, u"/oauth/token"_s, [this, ARedirect](const auto &) {
            const int n = ++Issued;
            return TStandinHttpServer::Json(200, QStringLiteral(R"({"access_token":"tok%1","refresh_token":"r%1",)"
                                                                R"("expires_in":60,"redirect_uri":"%2"})")
                                                     .arg(n)
                                                     .arg(ARedirect)
                                                     .toUtf8());
        });
    }

    // Atomic because the token handler runs on the server's threads while the test reads the
    // count.
    std::atomic<int> Issued{0};
    QStringList Failures;
    int ConnectionErrors = 0;
};

TEST_F(RestActionOAuth2Test, PasswordGrantThenBearerAndOneRepeatAfter401)
{
    AnswerTokens(Server.Url(u"/restapi/data"_s));
    std::atomic<int> hits{0};
    // Trace: with no token, the password grant issues tok1; the request with tok1 gets 401; a
    // second grant gives tok2 and the repeated request succeeds, so Issued ends at 2.
    Server.On(u"GET"_s, u"/restapi/data"_s, [&hits](const TStandinHttpServer::TRecordedRequest &ARequest) {
        // The first token is refused once; the second is good.
        ++hits;
        return ARequest.Header(u"Authorization"_s) == u"Bearer tok1"_s ? TStandinHttpServer::Text(401, "expired")
                                                                       : TStandinHttpServer::Text(200, "data");
    });
    IRestResultPtr result;
    Manager->CreateRestAction()->SetRestURI(u"/data"_s)->Get(result);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetContent(), u"data"_s);
    EXPECT_EQ(Issued.load(), 2);
    EXPECT_EQ(Manager->GetOAuth2AccessToken(), u"tok2"_s);
    EXPECT_EQ(Manager->OAuth2RefreshToken(), u"r2"_s);

    // The token request comes first, without Authorization. Its JSON body carries grant type,
    // user, password, client id and redirect uri, and no client_secret.
    const auto token = Server.Requests().first();
    EXPECT_EQ(token.Path, u"/oauth/token"_s);
    EXPECT_FALSE(token.HasHeader(u"Authorization"_s));
    const auto body = nlohmann::ordered_json::parse(token.Body.toStdString());
    EXPECT_EQ(body.value("grant_type", ""), "password");
    EXPECT_EQ(body.value("username", ""), "farmer");
    EXPECT_EQ(body.value("password", ""), "milk");
    EXPECT_EQ(body.value("client_id", ""), "client");
    EXPECT_EQ(body.value("redirect_uri", ""), Server.Url(u"/restapi/data"_s).toStdString());
    EXPECT_FALSE(body.contains("client_secret"));

    // Queued: a 401 is repeated once with a new token.
    Manager->SetOAuth2AccessToken(u"tok1"_s);
    QList<IRestResultPtr> results;
    Manager->CreateRestAction()->SetRestURI(u"/data"_s)->GetASync([&](const IRestResultPtr &AResult) {
        results.append(AResult);
    });
    ASSERT_TRUE(WaitFor([&] { return !results.isEmpty() && PoolIsIdle(); }));
    EXPECT_EQ(results[0]->GetContent(), u"data"_s);
    EXPECT_EQ(Issued.load(), 3);
    EXPECT_EQ(Server.Requests().last().Header(u"Authorization"_s), u"Bearer tok3"_s);
}

// After one repeat a second 401 is final. The synchronous and the queued request each fetch one
// new token (Issued 2, then 3), and the queued one reports 401 to the error procedure.
TEST_F(RestActionOAuth2Test, ASecond401IsReported)
{
    AnswerTokens(Server.Url(u"/restapi/data"_s));
    Server.On(u"GET"_s, u"/restapi/data"_s, TStandinHttpServer::Text(401, "never"));
    IRestResultPtr result;
    Manager->CreateRestAction()->SetRestURI(u"/data"_s)->Get(result);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetHTTPStatus(), 401);
    EXPECT_EQ(Issued.load(), 2);

    QList<IRestResultPtr> results;
    Manager->CreateRestAction()->SetRestURI(u"/data"_s)->GetASync([&](const IRestResultPtr &AResult) {
        results.append(AResult);
    });
    ASSERT_TRUE(WaitFor([&] { return !results.isEmpty() && PoolIsIdle(); }));
    EXPECT_EQ(results.size(), 1);
    EXPECT_EQ(results[0]->GetHTTPStatus(), 401);
    EXPECT_EQ(ServerErrors, QList<int>{401});
    EXPECT_EQ(Issued.load(), 3);
}

// A token endpoint answering 400 ends every verb. Both queued verbs return a null handle; GetASync
// delivers no result, while PostASync delivers a connection failure. Get with an out-result holds
// status 400, Get with a procedure delivers nothing, and Delete delivers 400.
TEST_F(RestActionOAuth2Test, FailedTokenRequestsHideAndReleaseOnEveryVerb)
{
    Server.On(u"POST"_s, u"/oauth/token"_s,
              TStandinHttpServer::Json(400, R"({"error":"invalid_grant","error_description":"bad password"})"));
    auto busy = std::make_shared<TCountingBusyManager>();
    QList<IRestResultPtr> results;
    const auto collect = [&](const IRestResultPtr &AResult) { results.append(AResult); };

    EXPECT_EQ(Manager->CreateRestAction()->SetRestURI(u"/x"_s)->SetBusyManager(busy)->GetASync(collect), nullptr);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(Manager->CreateRestAction()->SetRestURI(u"/x"_s)->SetBusyManager(busy)->PostASync(collect), nullptr);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0]->GetContent(), u"Unable to connect to server."_s);
    IRestResultPtr out;
    Manager->CreateRestAction()->SetRestURI(u"/x"_s)->SetBusyManager(busy)->Get(out);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetHTTPStatus(), 400);
    Manager->CreateRestAction()->SetRestURI(u"/x"_s)->SetBusyManager(busy)->Get(collect);
    EXPECT_EQ(results.size(), 1);
    Manager->CreateRestAction()->SetRestURI(u"/x"_s)->SetBusyManager(busy)->Delete(collect);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[1]->GetHTTPStatus(), 400);

    EXPECT_EQ(Failures.size(), 5);
    // Each of the five calls reports the failure; the text holds the error as its enum value
    // followed by the server's error_description.
    EXPECT_EQ(Failures.value(0), u"2|bad password"_s);
    EXPECT_EQ(busy->Shows - 0, 5);
    EXPECT_EQ(busy->Hides, 5);
    EXPECT_EQ(busy.use_count(), 1);
    EXPECT_TRUE(PoolIsIdle());
}

// A token reply without redirect_uri is not taken: the access token stays empty and the request
// goes out without Authorization. A 503 from the token endpoint then calls the connection-error
// procedure once and becomes the result's status.
TEST_F(RestActionOAuth2Test, TokenWithoutRedirectIsNoTokenAndOtherStatusIsAConnectionError)
{
    Server.On(u"POST"_s, u"/oauth/token"_s, TStandinHttpServer::Json(200, R"({"access_token":"t"})"));
    Server.On(u"GET"_s, u"/restapi/x"_s, TStandinHttpServer::Text(200, "x"));
    IRestResultPtr result;
    Manager->CreateRestAction()->SetRestURI(u"/x"_s)->Get(result);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetContent(), u"x"_s);
    EXPECT_TRUE(Manager->GetOAuth2AccessToken().isEmpty());
    EXPECT_FALSE(Server.Requests().last().HasHeader(u"Authorization"_s));

    Server.On(u"POST"_s, u"/oauth/token"_s, TStandinHttpServer::Text(503, "down"));
    Manager->CreateRestAction()->SetRestURI(u"/x"_s)->Get(result);
    EXPECT_EQ(ConnectionErrors, 1);
    EXPECT_EQ(result->GetHTTPStatus(), 503);
}

// The token comes over https but names an http redirect. The reply is refused, the protocol stays
// https, no token is stored and the plain server receives nothing.
TEST_F(RestActionOAuth2Test, RedirectFromHttpsToHttpIsRefused)
{
    TStandinHttpServer secure(true);
    Point(*Manager, secure.Port(), u"https://"_s);
    Manager->GetAcceptedInvalidSLLCertificateHosts().append(u"127.0.0.1"_s);
    Manager->SetOAuth2TokenURI(secure.Url(u"/oauth/token"_s));
    secure.On(
        u"POST"_s, u"/oauth/token"_s,
        TStandinHttpServer::Json(
            200,
            QStringLiteral(R"({"access_token":"t","redirect_uri":"%1"})").arg(Server.Url(u"/restapi/x"_s)).toUtf8()));
    Server.On(u"GET"_s, u"/restapi/x"_s, TStandinHttpServer::Text(200, "plain"));
    auto busy = std::make_shared<TCountingBusyManager>();

    IRestResultPtr result;
    Manager->CreateRestAction()->SetRestURI(u"/x"_s)->SetBusyManager(busy)->Get(result);
    ASSERT_EQ(secure.Requests().size(), 1) << "the token request ran over https";
    EXPECT_TRUE(Manager->GetOAuth2AccessToken().isEmpty());
    EXPECT_EQ(Manager->GetProto(), u"https://"_s);
    EXPECT_TRUE(Server.Requests().isEmpty());
    EXPECT_EQ(busy->Hides, 1);
    EXPECT_EQ(busy.use_count(), 1);

    // The same reply over https is taken.
    secure.On(
        u"POST"_s, u"/oauth/token"_s,
        TStandinHttpServer::Json(
            200,
            QStringLiteral(R"({"access_token":"t","redirect_uri":"%1"})").arg(secure.Url(u"/restapi/x"_s)).toUtf8()));
    secure.On(u"GET"_s, u"/restapi/x"_s, TStandinHttpServer::Text(200, "secret"));
    Manager->CreateRestAction()->SetRestURI(u"/x"_s)->Get(result);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetContent(), u"secret"_s);
    EXPECT_EQ(Manager->GetOAuth2AccessToken(), u"t"_s);
    EXPECT_EQ(secure.Requests().last().Header(u"Authorization"_s), u"Bearer t"_s);
}

// ClearCredentials empties the manager's user, password and token, but an action created before
// keeps the copies it took.
TEST_F(RestActionManagerTest, ClearCredentialsLeavesExistingActionsTheirCopies)
{
    std::unique_ptr<TRestAction> before(Manager->CreateRestAction());
    Manager->SetOAuth2AccessToken(u"tok"_s);
    Manager->ClearCredentials();
    EXPECT_TRUE(Manager->GetUsername().isEmpty());
    EXPECT_TRUE(Manager->GetPassword().isEmpty());
    EXPECT_TRUE(Manager->GetOAuth2AccessToken().isEmpty());
    EXPECT_EQ(before->Username(), u"farmer"_s);
    EXPECT_EQ(before->Password(), u"milk"_s);
}

} // namespace

namespace {

// A robot result sent twice makes two recordings: a request that is not idempotent reaches the
// server at most once. Here the kept-alive connection dies before the reply; the request
// fails and is not repeated behind the caller's back.
TEST_F(RestActionManagerTest, ARequestThatIsNotIdempotentIsNeverRepeated)
{
    // A GET first leaves a kept-alive connection, and then each verb's request is reset before a
    // reply. It must fail once with status 0, reach the error procedure once and be recorded by
    // the server exactly once.
    Server.On(u"GET"_s, u"/restapi/ping"_s, TStandinHttpServer::Text(200, "pong"));
    TStandinHttpServer::TReply reset;
    reset.ResetConnection = true;
    const struct
    {
        QString Method;
        std::function<void(TRestAction *, const TRestResultProc &)> Send;
    } verbs[] = {
        {u"POST"_s, [](TRestAction *a, const TRestResultProc &p) { a->SetContentJson(u"{}"_s)->PostASync(p); }},
        {u"PUT"_s, [](TRestAction *a, const TRestResultProc &p) { a->SetContentJson(u"{}"_s)->PutASync(p); }},
        {u"PATCH"_s, [](TRestAction *a, const TRestResultProc &p) { a->SetContentJson(u"{}"_s)->PatchASync(p); }},
        {u"DELETE"_s, [](TRestAction *a, const TRestResultProc &p) { a->DeleteASync(p); }},
    };
    for (const auto &verb : verbs) {
        SCOPED_TRACE(verb.Method.toStdString());
        // Each verb registers its own reset handler on the same path; the earlier verbs' handlers
        // stay registered but are not hit.
        Server.On(verb.Method, u"/restapi/racks"_s, reset);
        Server.ClearRequests();
        ServerErrors.clear();
        int pinged = 0;
        Manager->CreateRestAction()->SetRestURI(u"/ping"_s)->GetASync([&](const IRestResultPtr &) { ++pinged; });
        ASSERT_TRUE(WaitFor([&] { return pinged == 1 && PoolIsIdle(); }));

        QList<IRestResultPtr> results;
        verb.Send(Manager->CreateRestAction()->SetRestURI(u"/racks"_s),
                  [&](const IRestResultPtr &AResult) { results.append(AResult); });
        ASSERT_TRUE(WaitFor([&] { return !results.isEmpty() && PoolIsIdle(); }));
        ASSERT_EQ(results.size(), 1);
        EXPECT_FALSE(results[0]->GetSuccessful());
        EXPECT_EQ(results[0]->GetHTTPStatus(), 0);
        EXPECT_EQ(results[0]->GetContent(), u"Unable to connect to server."_s);
        EXPECT_EQ(ServerErrors, QList<int>{0});
        const auto requests = Server.Requests();
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                                [&](const auto &ARequest) { return ARequest.Method == verb.Method; }),
                  1);
    }
}

// Servers drop idle kept-alive connections; an upload after the client sat idle must not go
// out on such a connection and fail, but succeed at the first try.
TEST_F(RestActionManagerTest, AnUploadAfterTheIdleConnectionWasDroppedSucceedsAtOnce)
{
    // Records a port and tells whether it was new; std::exchange returns the set as it was before,
    // so the check sees only earlier ports.
    std::mutex mutex;
    QSet<int> usedPorts;
    const auto note = [&](int APort) {
        std::lock_guard<std::mutex> lock(mutex);
        return !std::exchange(usedPorts, usedPorts + QSet<int>{APort}).contains(APort);
    };
    Server.On(u"GET"_s, u"/restapi/ping"_s, [&](const TStandinHttpServer::TRecordedRequest &ARequest) {
        note(ARequest.RemotePort);
        return TStandinHttpServer::Text(200, "pong");
    });
    // A connection that served before stands for one the server has dropped meanwhile.
    Server.On(u"POST"_s, u"/restapi/vms"_s, [&](const TStandinHttpServer::TRecordedRequest &ARequest) {
        TStandinHttpServer::TReply reply = TStandinHttpServer::Json(200, R"({"Kind":0})");
        // The reply is reset when the POST arrives on a port that served before, so a POST can
        // succeed only on a fresh connection.
        reply.ResetConnection = !note(ARequest.RemotePort);
        return reply;
    });
    IRestResultPtr result;
    Manager->CreateRestAction()->SetRestURI(u"/ping"_s)->Get(result);
    ASSERT_TRUE(result && result->GetSuccessful());
    // The synchronous POST follows a GET that used a kept-alive connection, and it must still
    // succeed at the first try.
    Manager->CreateRestAction()->SetRestURI(u"/vms"_s)->SetContentJson(u"{}"_s)->Post(result);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->GetSuccessful()) << result->GetContent().toStdString();
    QList<IRestResultPtr> results;
    Manager->CreateRestAction()->SetRestURI(u"/ping"_s)->GetASync([&](const IRestResultPtr &) {});
    Manager->CreateRestAction()->SetRestURI(u"/vms"_s)->SetContentJson(u"{}"_s)->PostASync(
        [&](const IRestResultPtr &AResult) { results.append(AResult); });
    ASSERT_TRUE(WaitFor([&] { return !results.isEmpty() && PoolIsIdle(); }));
    EXPECT_TRUE(results[0]->GetSuccessful()) << results[0]->GetContent().toStdString();
    const auto requests = Server.Requests();
    // Exactly two POSTs reached the server: neither one went out on a used connection and was sent
    // again.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto &r) { return r.Method == u"POST"; }), 2);
}

} // namespace

namespace {

// The result still reads "Unable to connect to server." with status 0; beside that it says
// what the transport met, so a person can act on it.
TEST_F(RestActionManagerTest, TheTransportsOwnErrorReachesTheFailedResult)
{
    TStandinHttpServer secure(true);
    const struct
    {
        const char *Name;
        QString Proto;
        int Port;
        int Code;
        QString Text;
    } cases[] = {
        {"closed port", u"http://"_s, ClosedPort(), 7, u"Couldn't connect"_s},
        {"untrusted certificate", u"https://"_s, secure.Port(), 60, u"certificate"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Point(*Manager, c.Port, c.Proto);
        ServerErrors.clear();
        QList<IRestResultPtr> results;
        IRestResultPtr result;
        Manager->CreateRestAction()->SetRestURI(u"/x"_s)->Get(result);
        results.append(result);
        Manager->CreateRestAction()->SetRestURI(u"/x"_s)->GetASync(
            [&](const IRestResultPtr &AResult) { results.append(AResult); });
        ASSERT_TRUE(WaitFor([&] { return results.size() == 2 && PoolIsIdle(); }));
        for (const IRestResultPtr &r : results) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->GetContent(), u"Unable to connect to server."_s);
            EXPECT_EQ(r->GetHTTPStatus(), 0);
            EXPECT_EQ(r->GetTransportErrorCode(), c.Code);
            EXPECT_TRUE(r->GetTransportError().contains(c.Text, Qt::CaseInsensitive))
                << r->GetTransportError().toStdString();
        }
        // Per case, one status 0 from the queued request; the out-result call adds nothing.
        EXPECT_EQ(ServerErrors, QList<int>{0}) << "the queued one; the out-result form routes nothing";
    }
    // The handshake fails before any request is read, so the secure server records nothing.
    EXPECT_TRUE(secure.Requests().isEmpty());
}

// Failed transfers go to our logging category, quiet until switched on, and never with the
// credentials of the request.
TEST_F(RestActionManagerTest, FailedTransfersAreLoggedOnRequestWithoutCredentials)
{
    // The velmora.transport category is silent with an empty filter rule. With its info level on,
    // one failed POST logs one line naming the method, the path and code 7. Neither the password,
    // nor the header name, nor the encoded credentials appear in it.
    Manager->SetPort(ClosedPort());
    const auto fail = [this] {
        IRestResultPtr result;
        Manager->CreateRestAction()->SetRestURI(u"/vms"_s)->SetContentJson(u"{}"_s)->Post(result);
    };
    {
        TLogCapture quiet{QString()};
        fail();
        EXPECT_TRUE(quiet.Of(u"velmora.transport"_s).isEmpty()) << quiet.Lines().join(u'\n').toStdString();
    }
    TLogCapture log(u"velmora.transport.info=true"_s);
    fail();
    const QStringList lines = log.Of(u"velmora.transport"_s);
    ASSERT_EQ(lines.size(), 1) << log.Lines().join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(u"POST"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"/restapi/vms"_s));
    EXPECT_TRUE(lines[0].contains(u"(code 7)"_s));
    for (const QString &secret : {u"milk"_s, u"Authorization"_s, u"ZmFybWVyOm1pbGs"_s})
        EXPECT_FALSE(lines[0].contains(secret)) << lines[0].toStdString();
}

} // namespace
