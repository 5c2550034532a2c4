/*
 * Checks how TRestResult turns an HTTP response into a result: success from the status code,
 * status text from its own table, text content only for JSON and plain text, byte-order marks,
 * gzip and deflate inflation, decode failures and a cap on the inflated size. ResultOf builds a
 * THTTPResponse and loads it into a fresh TRestResult, so most tests vary only status, content
 * type, body and encoding. The free functions InflateBytes and InflateInitialSize are also called
 * directly, with windowBits 15 for zlib data and 31 for gzip data.
 */
#include "RestServer.RestResult.h"
#include "StandinHttpServer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// StatusText is always "Reason", and ContentLength is the raw body size before any inflation, so a
// test that inflates still expects the compressed length back. An empty AEncoding adds no
// Content-Encoding header at all, which is how the rows without an encoding are built.
IRestResultPtr ResultOf(int AStatus, const QString &AContentType, const QByteArray &ABody,
                        const QString &AEncoding = QString())
{
    THTTPResponse response;
    response.StatusCode = AStatus;
    response.StatusText = u"Reason"_s;
    response.ContentLength = ABody.size();
    response.Headers.append({u"Content-Type"_s, AContentType});
    if (!AEncoding.isEmpty()) {
        response.Headers.append({u"Content-Encoding"_s, AEncoding});
    }
    response.ContentStream = ABody;
    auto result = std::make_shared<TRestResult>();
    result->LoadFromResponse(&response);
    return result;
}

} // namespace

TEST(RestResultTest, StatusDecidesSuccessAndTextComesFromOwnTable)
{
    struct Row
    {
        int Status;
        bool Successful;
        QString Text;
    };
    // The success range is 200 to 299 inclusive: 199 and 300 fail while 299 succeeds. The text
    // comes from a fixed table and never from the response's "Reason"; 299, 410 and -1 are not in
    // it and fall back to "Unknown statuscode : " plus the number.
    const Row rows[] = {
        {199, false, u"Unknown statuscode : 199"_s},
        {200, true, u"OK"_s},
        {299, true, u"Unknown statuscode : 299"_s},
        {300, false, u"Multiple Choices"_s},
        {401, false, u"Unauthorized"_s},
        {403, false, u"Forbidden"_s},
        {410, false, u"Unknown statuscode : 410"_s},
        {418, false, u"I'm a teapot"_s},
        {500, false, u"Internal Server Error"_s},
        {900, false, u"Object us in use"_s},
        {-1, false, u"Unknown statuscode : -1"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Status);
        const IRestResultPtr result = ResultOf(row.Status, u"text/plain"_s, "body");
        EXPECT_EQ(result->GetSuccessful(), row.Successful);
        EXPECT_EQ(result->GetHTTPStatus(), row.Status);
        EXPECT_EQ(result->GetHTTPStatusMsg(), row.Text);
        EXPECT_EQ(GetHTTPStatusText(row.Status), row.Text);
    }
}

TEST(RestResultTest, NoResponseMeansUnableToConnect)
{
    // A null response is the connection failure: status 0, an empty status message, a fixed
    // content text, and a content stream that exists but is empty, so callers may call size() on
    // it.
    TRestResult result;
    result.LoadFromResponse(nullptr);
    EXPECT_FALSE(result.GetSuccessful());
    EXPECT_EQ(result.GetHTTPStatus(), 0);
    EXPECT_EQ(result.GetHTTPStatusMsg(), QString());
    EXPECT_EQ(result.GetContent(), u"Unable to connect to server."_s);
    EXPECT_EQ(result.GetContentStream()->size(), 0);
    EXPECT_EQ(result.GetErrorCode(), 0);
    EXPECT_FALSE(result.GetErrorHandled());
    result.SetErrorHandled(true);
    EXPECT_TRUE(result.GetErrorHandled());
}

TEST(RestResultTest, StatusZeroReplyWarnsOfBan)
{
    // Unlike a null response, status 0 with a response builds its content from the response's
    // StatusText, a CRLF and the ban warning; the "{}" body is not used as content.
    const IRestResultPtr result = ResultOf(0, u"application/json"_s, "{}");
    EXPECT_EQ(result->GetContent(), u"Reason\r\nIP Address probably banned! (Wait 5 minutes)"_s);
    EXPECT_EQ(result->GetHTTPStatusMsg(), u"Unknown statuscode : 0"_s);
}

TEST(RestResultTest, OnlyJsonAndPlainTextBecomeText)
{
    struct Row
    {
        QString ContentType;
        bool IsText;
    };
    // The type test ignores case and any parameter such as charset, yet GetContentType returns the
    // header exactly as sent; text/html, image/png and a missing type give no text.
    const Row rows[] = {
        {u"Application/JSON; charset=utf-8"_s, true},
        {u"text/plain"_s, true},
        {u"text/html"_s, false},
        {u"image/png"_s, false},
        {QString(), false},
    };
    const QByteArray body = "{\"a\":\"\xC3\xA9\"}";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ContentType.toStdString());
        const IRestResultPtr result = ResultOf(200, row.ContentType, body);
        EXPECT_EQ(result->GetContentType(), row.ContentType);
        EXPECT_EQ(result->GetContent(), row.IsText ? u"{\"a\":\"\u00e9\"}"_s : QString());
        EXPECT_EQ(result->GetContentStream()->data(), body);
        // Decoding text reads the stream to its end, leaving pos at the body size; for other types
        // the stream stays at 0, so the caller reads the bytes from the start.
        EXPECT_EQ(result->GetContentStream()->pos(), row.IsText ? body.size() : 0);
    }
}

TEST(RestResultTest, ByteOrderMarkNamesEncodingAndIsDropped)
{
    const QString text = u"{\"Name\":\"K\u00fch\"}"_s;
    // Writes the mark, then each QChar as one 16-bit unit in the chosen byte order; the text holds
    // only BMP characters, so one unit per QChar is enough. For example U+00FC becomes 00 FC
    // big-endian and FC 00 little-endian.
    auto utf16 = [&](bool ABigEndian) {
        QByteArray bytes = ABigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
        for (QChar c : text) {
            const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
            bytes +=
                ABigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
        }
        return bytes;
    };
    const QByteArray bodies[] = {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), utf16(false), utf16(true)};
    for (const QByteArray &body : bodies) {
        EXPECT_EQ(ResultOf(200, u"application/json"_s, body)->GetContent(), text);
    }
}

TEST(RestResultTest, CompressedBodiesAreInflated)
{
    const QByteArray plain = QByteArray("{\"Rack\":12,\"Text\":\"") + QByteArray(5000, 'x') + "\"}";
    QByteArray zlibBadCheck = TStandinHttpServer::RawDeflate(plain);
    struct Row
    {
        const char *Name;
        QString Encoding;
        QByteArray Body;
    };
    // Encoding names match in any case, deflate accepts both zlib-wrapped and raw data, and an
    // unrecognised name such as identity passes the body through unchanged.
    const Row rows[] = {
        {"gzip", u"gzip"_s, TStandinHttpServer::Gzip(plain)},
        {"GZIP any case", u"GZip"_s, TStandinHttpServer::Gzip(plain)},
        {"zlib deflate", u"Deflate"_s, TStandinHttpServer::Zlib(plain)},
        {"raw deflate", u"deflate"_s, TStandinHttpServer::RawDeflate(plain)},
        {"no encoding", QString(), plain},
        {"unknown encoding is copied", u"identity"_s, plain},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        const IRestResultPtr result = ResultOf(200, u"application/json"_s, row.Body, row.Encoding);
        EXPECT_TRUE(result->GetSuccessful());
        EXPECT_EQ(result->GetContent(), QString::fromUtf8(plain));
        EXPECT_EQ(result->GetContentStream()->data(), plain);
        // GetContentLength stays the header value, the compressed size, while the stream holds the
        // inflated bytes.
        EXPECT_EQ(result->GetContentLength(), row.Body.size());
    }
}

// Raw deflate data may begin with 0x78 (a stored block): with a failing header check it goes
// straight to raw inflation; with a passing check the zlib attempt fails quietly first.
TEST(RestResultTest, DeflateFallsBackToRawWhenZlibHeaderMisleads)
{
    const QByteArray finalEmptyBlock("\x01\x00\x00\xFF\xFF", 5);
    struct Row
    {
        const char *Name;
        QByteArray Body;
        QByteArray Plain;
    };
    const Row rows[] = {
        {"check fails", QByteArray("\x78\x05\x00\xFA\xFF", 5) + "hello" + finalEmptyBlock, "hello"},
        {"check passes", QByteArray("\x78\x01\x00\xFE\xFF", 5) + "h" + finalEmptyBlock, "h"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        const IRestResultPtr result = ResultOf(200, u"text/plain"_s, row.Body, u"deflate"_s);
        EXPECT_TRUE(result->GetSuccessful());
        EXPECT_EQ(result->GetContentStream()->data(), row.Plain);
    }
}

// Corrupt or cut-short compressed replies are an unsuccessful result with a message, never an
// exception out of the reply handling.
TEST(RestResultTest, BrokenCompressedBodyIsUnsuccessfulResult)
{
    // 20000 bytes give a gzip body long enough that bytes 12 and 13 lie past the fixed gzip header
    // and the first 20 bytes stop well before the end.
    const QByteArray plain(20000, 'q');
    QByteArray corruptGzip = TStandinHttpServer::Gzip(plain);
    corruptGzip[12] = char(corruptGzip[12] ^ 0x55);
    corruptGzip[13] = char(corruptGzip[13] ^ 0xFF);
    struct Row
    {
        const char *Name;
        QString Encoding;
        QByteArray Body;
    };
    const Row rows[] = {
        {"gzip garbage", u"gzip"_s, QByteArray("not compressed at all")},
        {"gzip corrupt", u"gzip"_s, corruptGzip},
        {"gzip truncated", u"gzip"_s, TStandinHttpServer::Gzip(plain).left(20)},
        {"deflate garbage", u"deflate"_s, QByteArray("\xFF\xFF\xFF\xFF garbage", 12)},
        {"zlib truncated", u"deflate"_s, TStandinHttpServer::Zlib(plain).left(10)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        IRestResultPtr result;
        // ASSERT_NO_THROW turns an escaping exception into a test failure. A decode failure keeps
        // status 200 but clears success, writes a message into the content and leaves the stream
        // empty.
        ASSERT_NO_THROW(result = ResultOf(200, u"application/json"_s, row.Body, row.Encoding));
        EXPECT_FALSE(result->GetSuccessful());
        EXPECT_EQ(result->GetHTTPStatus(), 200);
        EXPECT_TRUE(result->GetContent().startsWith(u"The server's reply could not be decoded ("_s))
            << result->GetContent().toStdString();
        EXPECT_EQ(result->GetContentStream()->size(), 0);
    }
}

// HEAD, 204 and 304 replies carry the Content-Encoding of a body they do not send: there is
// nothing to inflate, and the reply is as successful as its status.
TEST(RestResultTest, ReplyWithoutBodyIsNotDecoded)
{
    struct Row
    {
        int Status;
        QString Encoding;
    };
    const Row rows[] = {{200, u"gzip"_s}, {200, u"deflate"_s}, {204, u"GZip"_s}, {304, u"Deflate"_s}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Status);
        SCOPED_TRACE(row.Encoding.toStdString());
        const IRestResultPtr result = ResultOf(row.Status, u"application/json"_s, QByteArray(), row.Encoding);
        // With no body nothing is inflated, so success follows the status alone: 200 and 204
        // succeed, 304 does not.
        EXPECT_EQ(result->GetSuccessful(), row.Status < 300);
        EXPECT_EQ(result->GetHTTPStatus(), row.Status);
        EXPECT_EQ(result->GetContent(), QString());
        EXPECT_EQ(result->GetContentStream()->size(), 0);
    }
}

// A small reply that inflates beyond 256 MiB is refused instead of exhausting memory.
TEST(RestResultTest, ReplyInflatingBeyondCapIsDecodeError)
{
    QByteArray bomb;
    {
        const QByteArray zeros(qsizetype(TRestResult::MaxDecodedSize + 1024), '\0');
        bomb = TStandinHttpServer::Gzip(zeros);
    }
    // Long runs of zeros compress to under 2 MiB, so the reply is small on the wire and only its
    // inflated form passes the cap.
    ASSERT_LT(bomb.size(), 2 * 1024 * 1024);
    const IRestResultPtr result = ResultOf(200, u"application/octet-stream"_s, bomb, u"gzip"_s);
    EXPECT_FALSE(result->GetSuccessful());
    // 268435456 is 256 * 1024 * 1024 bytes, the 256 MiB named above.
    EXPECT_TRUE(result->GetContent().contains(u"more than 268435456 bytes"_s)) << result->GetContent().toStdString();
    EXPECT_EQ(result->GetContentStream()->size(), 0);

    // Exactly at the cap is still a reply.
    QByteArray output;
    // The cap is inclusive: with 4096 as the limit, zlib data inflating to exactly 4096 bytes is
    // accepted, and 4097 bytes throw EZDecompressionError.
    EXPECT_NO_THROW(InflateBytes(TStandinHttpServer::Zlib(QByteArray(4096, 'z')), 15, output, 4096));
    EXPECT_EQ(output.size(), 4096);
    EXPECT_THROW(InflateBytes(TStandinHttpServer::Zlib(QByteArray(4097, 'z')), 15, output, 4096), EZDecompressionError);
}

namespace {

// A gzip trailer is four bytes the server chooses: it may claim anything, but only what the
// body can become by its length is reserved before inflating.
TEST(RestResultTest, ReserveBeforeInflatingFollowsTheBodyNotTheTrailersClaim)
{
    // Header, an empty final block, CRC and a length field claiming 256 MiB: 20 bytes.
    QByteArray liar = TStandinHttpServer::Gzip(QByteArray());
    liar.chop(4);
    liar.append(QByteArray::fromHex("00000010"));
    ASSERT_EQ(liar.size(), 20);
    const QByteArray text = QByteArray("milk yield ").repeated(100000);
    const QByteArray gzip = TStandinHttpServer::Gzip(text);
    const qint64 cap = TRestResult::MaxDecodedSize;
    // Each case bounds what InflateInitialSize reserves. A true claim reserves the claim plus one:
    // the text is 11 bytes times 100000 = 1100000, so exactly 1100001 is reserved. With a cap of
    // 1024 the same body reserves 1025, the cap plus one. The liar stays between 4096 and 64 KiB
    // whatever it claims, and zlib, which carries no length, gets between 4096 and four times the
    // text size.
    const struct
    {
        const char *Name;
        QByteArray Body;
        int WindowBits;
        qint64 MaxSize;
        qint64 AtLeast;
        qint64 AtMost;
    } cases[] = {
        {"a 20-byte reply claiming 256 MiB", liar, 31, cap, 4096, 64 * 1024},
        {"a true claim is reserved whole", gzip, 31, cap, text.size() + 1, text.size() + 1},
        {"zlib has no claim: four times the body", TStandinHttpServer::Zlib(text), 15, cap, 4096, 4 * text.size()},
        {"never beyond the cap", gzip, 31, 1024, 1025, 1025},
    };
    for (const auto &c : cases) {
        const qint64 reserved = InflateInitialSize(c.Body, c.WindowBits, c.MaxSize);
        EXPECT_GE(reserved, c.AtLeast) << c.Name;
        EXPECT_LE(reserved, c.AtMost) << c.Name;
    }
    // The liar still reads as what it is: a broken body.
    const IRestResultPtr result = ResultOf(200, u"application/json"_s, liar, u"gzip"_s);
    EXPECT_FALSE(result->GetSuccessful());
}

} // namespace
