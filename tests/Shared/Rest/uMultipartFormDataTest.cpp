#include "uMultipartFormData.h"
#include "RestActionManagerFixture.h"
#include "RestServer.HTTPClient.h"
#include "RestServer.Objects.h"
#include "StandinHttpServer.h"
#include "uSO.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray Body(TvmMultipartFormData &AForm)
{
    // Taking the stream finishes the body with its closing line. The layout test shows that taking
    // it again does not add a second closing line.
    return AForm.GetStream()->data();
}

// Sends the body to the stand-in server and answers the parts its own multipart parser found.
QList<TStandinHttpServer::TPart> PartsReadByServer(TvmMultipartFormData &AForm)
{
    TStandinHttpServer server;
    server.On(u"POST"_s, u"/upload"_s, TStandinHttpServer::Text(200, "ok"));
    TvmHTTPClient client;
    client.SetContentType(AForm.GetMimeTypeHeader());
    QIODevice *stream = AForm.GetStream();
    // The stream is left positioned at its end after GetStream, so without this rewind Post would
    // send an empty body.
    stream->seek(0);
    EXPECT_TRUE(client.Post(server.Url(u"/upload"_s), stream));
    // value(0) gives an empty part list when no request arrived, instead of indexing out of range.
    return server.Requests().value(0).Parts;
}

} // namespace

TEST(MultipartFormDataTest, BoundaryHasFixedFormAndRandomNumbers)
{
    TvmMultipartFormData first;
    TvmMultipartFormData second;
    // The fixed prefix is 19 characters, followed by 16 uppercase hex digits, which makes 35 in
    // all.
    const QRegularExpression form(u"^-------vmBoundary--[0-9A-F]{16}$"_s);
    EXPECT_TRUE(form.match(first.Boundary()).hasMatch()) << first.Boundary().toStdString();
    EXPECT_EQ(first.Boundary().size(), 35);
    EXPECT_NE(first.Boundary(), second.Boundary());
    EXPECT_EQ(first.GetMimeTypeHeader(), u"multipart/form-data; boundary="_s + first.Boundary());
    // Each number is below 0x7FFFFFFF.
    EXPECT_LE(first.Boundary().mid(19, 1).toInt(nullptr, 16), 7);
    // Positions 19 and 27 hold the leading digits of the two eight-digit hex groups.
    EXPECT_LE(first.Boundary().mid(27, 1).toInt(nullptr, 16), 7);
}

TEST(MultipartFormDataTest, LayoutOfFieldsAndClosingLine)
{
    TvmMultipartFormData form;
    const QByteArray b = form.Boundary().toUtf8();
    form.AddField(u"a"_s, u"1"_s);
    // Each part starts with two hyphens and the boundary, then its header lines, an empty line,
    // the value and CRLF.
    const QByteArray one = "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n";
    EXPECT_EQ(Body(form), one + "--" + b + "--\r\n");
    // Taking the body twice closes it once.
    EXPECT_EQ(Body(form), one + "--" + b + "--\r\n");
    // After the body is taken, its position is at the end. This is why callers that send it must
    // seek back to 0.
    EXPECT_EQ(form.GetStream()->pos(), form.GetStream()->size());

    // A part after the body was taken replaces the closing line; no stray hyphens remain.
    form.AddField(u"b"_s, u"K\u00fch"_s, u"text/plain"_s);
    // A Content-Type line appears only when a type is passed, and the value is written in UTF-8.
    const QByteArray two = "--" + b +
                           "\r\nContent-Disposition: form-data; name=\"b\"\r\nContent-Type: text/plain\r\n\r\n" +
                           QByteArray("K\xC3\xBCh") + "\r\n";
    EXPECT_EQ(Body(form), one + two + "--" + b + "--\r\n");
}

TEST(MultipartFormDataTest, ServerParserReadsFieldsJsonAndFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"REPORT.PDF"_s);
    // The length is given explicitly so the embedded NUL is kept. The line that looks like a
    // boundary checks that file bytes are not taken for a delimiter.
    const QByteArray pdf("%PDF\r\n--not-a-boundary\r\n\x00\xFF", 26);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
    }
    // The non-ASCII user name is checked at the end to appear as UTF-8 in the JSON part.
    TSORestOAuth2TokenRequest token;
    token.GrantType() = u"password"_s;
    token.Username() = u"J\u00f6rg"_s;

    TvmMultipartFormData form;
    form.AddField(u"comment"_s, u"two\r\nlines"_s);
    form.AddJsonObject(u"token"_s, &token);
    form.AddFile(u"report"_s, path);
    form.AddFileContent(u"robot"_s, u"result.dat"_s, u"application/x-robot"_s, QByteArray("\x01\x02\r\n", 4));
    // This name and the next file name carry a quote and CRLF, which must not break out of the
    // Content-Disposition header.
    form.AddField(u"quo\"te\r\nname"_s, u"v"_s);
    form.AddFileContent(u"f"_s, u"evil\".txt\r\nX-Injected: 1"_s, QString(), "x");

    const auto parts = PartsReadByServer(form);
    ASSERT_EQ(parts.size(), 6);
    struct Row
    {
        QString Name;
        QString FileName;
        QString ContentType;
        QByteArray Content;
    };
    // The expected names show the escaping: a quote becomes %22, CR becomes %0D and LF becomes
    // %0A.
    const Row rows[] = {
        {u"comment"_s, {}, {}, "two\r\nlines"},
        {u"token"_s, {}, u"application/json"_s, Serialize::ToJson(&token, true, false).toUtf8()},
        {u"report"_s, u"REPORT.PDF"_s, u"application/pdf"_s, pdf},
        {u"robot"_s, u"result.dat"_s, u"application/x-robot"_s, QByteArray("\x01\x02\r\n", 4)},
        // Quotes and line breaks in names are escaped, so they cannot end the header early.
        {u"quo%22te%0D%0Aname"_s, {}, {}, "v"},
        {u"f"_s, u"evil%22.txt%0D%0AX-Injected: 1"_s, {}, "x"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name.toStdString());
        // Parts are looked up by name, so the check does not depend on the order in which the
        // parser reports them.
        const auto it =
            std::find_if(parts.begin(), parts.end(), [&](const auto &APart) { return APart.Name == row.Name; });
        ASSERT_NE(it, parts.end());
        EXPECT_EQ(it->FileName, row.FileName);
        EXPECT_EQ(it->ContentType, row.ContentType);
        EXPECT_EQ(it->Content, row.Content);
    }
    EXPECT_TRUE(rows[1].Content.contains("J\xC3\xB6rg"));
}

TEST(MultipartFormDataTest, UnreadableFileRaisesAndLeavesBodyUnchanged)
{
    TvmMultipartFormData form;
    form.AddField(u"a"_s, u"1"_s);
    const QByteArray before = form.GetStream()->data();
    // Opening the missing file raises EFOpenError, and no partial part header may be left in the
    // body.
    EXPECT_THROW(form.AddFile(u"f"_s, u"/nonexistent/folder/file.txt"_s), EFOpenError);
    EXPECT_EQ(form.GetStream()->data(), before);
}

TEST(MultipartFormDataTest, MimeTypeByExtension)
{
    struct Row
    {
        QString FileName;
        QString MimeType;
    };
    // The rows show that lookup ignores case (REPORT.PDF, a.JPE), uses only the last extension
    // (archive.tar.gz), ignores dots in folder names (folder.pdf/README), and falls back to
    // application/octet-stream.
    const Row rows[] = {
        {u"REPORT.PDF"_s, u"application/pdf"_s},
        {u"/data/x.json"_s, u"application/json"_s},
        {u"a.xml"_s, u"application/xml"_s},
        {u"a.txt"_s, u"text/plain"_s},
        {u"a.log"_s, u"text/plain"_s},
        {u"a.csv"_s, u"text/csv"_s},
        {u"a.htm"_s, u"text/html"_s},
        {u"a.JPE"_s, u"image/jpeg"_s},
        {u"a.tiff"_s, u"image/tiff"_s},
        {u"a.xlsx"_s, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s},
        {u"a.doc"_s, u"application/msword"_s},
        {u"a.exe"_s, u"application/x-msdownload"_s},
        {u"a.dll"_s, u"application/x-msdownload"_s},
        {u"a.bin"_s, u"application/octet-stream"_s},
        {u"a.ez"_s, u"application/andrew-inset"_s},
        {u"a.ice"_s, u"x-conference/x-cooltalk"_s},
        // Extensions listed twice: the first row wins.
        {u"a.class"_s, u"application/java-vm"_s},
        {u"a.dmg"_s, u"application/octet-stream"_s},
        {u"a.iso"_s, u"application/octet-stream"_s},
        {u"a.lzh"_s, u"application/octet-stream"_s},
        {u"a.wmz"_s, u"application/x-ms-wmz"_s},
        {u"a.sub"_s, u"image/vnd.dvb.subtitle"_s},
        // Unknown or missing extensions get the default.
        {u"archive.tar.gz"_s, u"application/octet-stream"_s},
        {u"a.tgz"_s, u"application/octet-stream"_s},
        {u"a.dat"_s, u"application/octet-stream"_s},
        {u"a.ini"_s, u"application/octet-stream"_s},
        {u"README"_s, u"application/octet-stream"_s},
        {u"folder.pdf/README"_s, u"application/octet-stream"_s},
        {u"a."_s, u"application/octet-stream"_s},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(TvmMultipartFormData::GetMimeTypeForFile(row.FileName), row.MimeType) << row.FileName.toStdString();
    }
}

// The fixture supplies Server, Manager, WaitFor and PoolIsIdle, which are used below.
class MultipartUploadTest : public RestActionManagerTest
{
};

// A file part much larger than one read goes out from the file itself, between two fields,
// synchronously and queued: the server parses the file's bytes, and the send progress ends at
// the whole body. A file removed after it was added still goes whole; one that has become
// shorter fails the request with its name instead of sending less than the body announced.
TEST_F(MultipartUploadTest, FilePartsAreReadFromTheFileWhileSent)
{
    Server.On(u"POST"_s, u"/restapi/up"_s, TStandinHttpServer::Text(200, "ok"));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"robot.dat"_s);
    // One MiB plus 17 bytes spans many reads and does not end on a round buffer size.
    QByteArray content(1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 131 + i / 4093);
    enum TChange { None, Removed, Shorter };
    struct Row
    {
        const char *Name;
        bool Queued;
        TChange Change;
    };
    const Row rows[] = {
        {"synchronous", false, None},
        {"queued", true, None},
        {"queued, file removed", true, Removed},
        {"synchronous, file shorter", false, Shorter},
        {"queued, file shorter", true, Shorter},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        Server.ClearRequests();
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        TvmMultipartFormData form;
        form.AddField(u"before"_s, u"1"_s);
        form.AddFile(u"file"_s, path);
        form.AddField(u"after"_s, u"2"_s);
        // Each file change happens only after AddFile returned, so what the form kept at that
        // point decides whether the send succeeds.
        if (row.Change == Removed) {
            ASSERT_TRUE(QFile::remove(path));
        } else if (row.Change == Shorter) {
            ASSERT_TRUE(QFile::resize(path, content.size() / 2));
        }
        IRestResultPtr result;
        // The length starts at -1, so a progress callback that never ran fails the final
        // comparison.
        qint64 sent = 0, length = -1;
        TRestAction *action =
            Manager->CreateRestAction()->SetRestURI(u"/up"_s)->SetContentMultipart(form)->SetSendProgressProc(
                [&](qint64 ASent, qint64 ALength) {
                    sent = ASent;
                    length = ALength;
                });
        if (row.Queued) {
            action->PostASync([&](const IRestResultPtr &AResult) { result = AResult; });
            ASSERT_TRUE(WaitFor([&] { return result != nullptr; }));
        } else {
            action->Post(result);
        }
        ASSERT_TRUE(result);
        if (row.Change == Shorter) {
            EXPECT_FALSE(result->GetSuccessful());
            // Status 0 together with a transport error means the failure happened before any HTTP
            // response.
            EXPECT_EQ(result->GetHTTPStatus(), 0);
            EXPECT_TRUE(result->GetTransportError().contains(path)) << result->GetTransportError().toStdString();
            // A shorter file must stop the request before the server records anything.
            EXPECT_TRUE(Server.Requests().isEmpty());
        } else {
            EXPECT_TRUE(result->GetSuccessful());
            const auto requests = Server.Requests();
            ASSERT_EQ(requests.size(), 1);
            ASSERT_EQ(requests[0].Parts.size(), 3);
            QHash<QString, TStandinHttpServer::TPart> parts;
            for (const auto &part : requests[0].Parts)
                parts.insert(part.Name, part);
            EXPECT_EQ(parts[u"before"_s].Content, "1");
            EXPECT_EQ(parts[u"file"_s].FileName, u"robot.dat"_s);
            // Using == inside EXPECT_TRUE keeps a failure from printing both megabyte buffers.
            EXPECT_TRUE(parts[u"file"_s].Content == content);
            EXPECT_EQ(parts[u"after"_s].Content, "2");
            // The last progress report must give the whole body size as the length, with
            // everything sent.
            EXPECT_EQ(length, form.GetStream()->size());
            EXPECT_EQ(sent, length);
        }
        // The pool must be idle before the next row rewrites the same file path.
        EXPECT_TRUE(WaitFor([&] { return PoolIsIdle(); }));
    }
}
