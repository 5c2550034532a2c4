#include "Base64Lines.h"
#include "RestServer.RequestBody.h"
#include "uSO.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray Pattern(qsizetype ASize, char ASeed)
{
    QByteArray bytes(ASize, Qt::Uninitialized);
    for (qsizetype i = 0; i < ASize; ++i)
        bytes[i] = char(ASeed + i * 7 + i / 251);
    return bytes;
}

std::shared_ptr<TBodyFile> OpenFile(const QString &APath, const QByteArray &AContent)
{
    QFile out(APath);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(AContent);
    out.close();
    auto file = std::make_shared<TBodyFile>();
    file->File.setFileName(APath);
    EXPECT_TRUE(file->File.open(QIODevice::ReadOnly));
    return file;
}

// A file's content and bytes of its own in one object.
class TTestUpload : public TSerializableObject
{
    SO_CLASS(TTestUpload, TSerializableObject)
public:
    ~TTestUpload() override
    {
        delete FContent;
        delete FNote;
    }

    QString FName;
    TSerializableStream *FContent = nullptr;
    TSerializableStream *FNote = nullptr;
};

} // namespace

SO_FIELDS(TTestUpload, "RestServerRequestBodyTest", SO_FIELD(FName, Serializable()), SO_FIELD(FContent, Serializable()),
          SO_FIELD(FNote, Serializable()))

// A data object whose stream fields stand for a file and hold bytes: its body, read back whole,
// is its JSON text, compact and indented, for sizes about line and block ends. The file is
// read while the body is, so a file that has become shorter by then fails the read with its
// name.
TEST(RequestBodyTest, DataObjectsBodyIsItsJsonTextWithItsFileReadWhileTheBodyIs)
{
    QTemporaryDir dir;
    const qsizetype block = 57 * 1024;
    for (const qsizetype size : {qsizetype(1), qsizetype(57), qsizetype(58), block + 1, 3 * block + 40}) {
        SCOPED_TRACE(testing::Message() << "size " << size);
        const QString path = dir.filePath(u"upload%1"_s.arg(size));
        const QByteArray content = Pattern(size, 'u');
        TTestUpload upload;
        upload.FName = u"R\u00fcck \"melk\" \\ 1.csv"_s;
        upload.FContent = new TSerializableStream();
        upload.FContent->SetFile(OpenFile(path, content + "grown"), size);
        upload.FNote = new TSerializableStream();
        upload.FNote->Write(Pattern(100, 'n'));
        TBodyPieces pieces;
        for (const bool compact : {true, false}) {
            SerializeCompactJson = compact;
            pieces = JsonBodyPieces(&upload);
            EXPECT_TRUE(pieces.HasFiles());
            EXPECT_TRUE(TvmBodyStream(pieces).data() == Serialize::ToJsonUtf8(&upload)) << "compact " << compact;
        }
        ResetSerializeOptions();

        QFile shorter(path);
        ASSERT_TRUE(shorter.open(QIODevice::WriteOnly));
        shorter.write(content.left(size - 1));
        shorter.close();
        TvmBodyStream stream(pieces);
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        QByteArray buffer(pieces.Size(), Qt::Uninitialized);
        EXPECT_EQ(stream.read(buffer.data(), buffer.size()), -1);
        EXPECT_TRUE(stream.errorString().contains(path)) << stream.errorString().toStdString();
    }
}

// Bytes and files in turn, read from every kind of position in steps that end inside pieces
// and across them, and read again from the start as a transfer that rewinds does.
TEST(RequestBodyTest, ReadsPiecesAsOneDeviceFromAnyPosition)
{
    QTemporaryDir dir;
    const QByteArray head = "--head\r\n", first = Pattern(100000, 'a'), middle = Pattern(70000, 'm'),
                     second = Pattern(3, 's'), tail = "\r\n--tail--\r\n";
    TBodyPieces pieces;
    pieces.AppendBytes(head);
    pieces.AppendFile(OpenFile(dir.filePath(u"first"_s), first), first.size());
    pieces.AppendBytes(middle);
    pieces.AppendFile(OpenFile(dir.filePath(u"second"_s), second), second.size());
    pieces.AppendBytes(tail);
    const QByteArray whole = head + first + middle + second + tail;
    ASSERT_EQ(pieces.Size(), whole.size());
    EXPECT_TRUE(pieces.HasFiles());

    TvmBodyStream stream(pieces);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    EXPECT_EQ(stream.size(), whole.size());
    EXPECT_EQ(stream.data(), whole);
    for (const qint64 step : {qint64(1), qint64(7), qint64(4096), qint64(65536), qint64(1) << 20}) {
        for (const qint64 start : {qint64(0), qint64(head.size()), qint64(head.size() + first.size() - 1),
                                   qint64(whole.size() - tail.size() - 2)}) {
            SCOPED_TRACE(testing::Message() << "step " << step << " from " << start);
            if (step == 1 && start == 0)
                continue;
            ASSERT_TRUE(stream.seek(start));
            QByteArray read;
            for (QByteArray chunk; !(chunk = stream.read(step)).isEmpty();)
                read += chunk;
            EXPECT_EQ(read, whole.mid(start));
            EXPECT_TRUE(stream.atEnd());
        }
    }
    EXPECT_FALSE(stream.seek(whole.size() + 1));
}

// Base64 pieces of bytes and of files, of sizes about line and block ends, with both kinds of
// line break: the text is the encoder's, whichever positions and steps it is read in.
TEST(RequestBodyTest, MakesBase64TextOfBytesAndFilesWhileItIsRead)
{
    QTemporaryDir dir;
    const qsizetype block = 57 * 1024;
    for (const QByteArray &lineBreak : {QByteArray("\\r\\n"), QByteArray("\r\n")}) {
        for (const qsizetype size : {qsizetype(1), qsizetype(2), qsizetype(56), qsizetype(57), qsizetype(58),
                                     qsizetype(114), qsizetype(1000), block - 1, block, block + 1, 3 * block + 40}) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", break " << lineBreak.size());
            const QByteArray content = Pattern(size, 'b');
            const QByteArray text = Base64Lines::EncodeToByteArray(content).replace("\r\n", lineBreak);
            TBodyPieces pieces;
            pieces.AppendBytes("{\"a\":\"");
            pieces.AppendBase64(content, lineBreak);
            pieces.AppendBytes("\",\"b\":\"");
            pieces.AppendFileBase64(OpenFile(dir.filePath(u"f%1"_s.arg(size)), content), size, lineBreak);
            pieces.AppendBytes("\"}");
            const QByteArray whole = "{\"a\":\"" + text + "\",\"b\":\"" + text + "\"}";
            ASSERT_EQ(pieces.Size(), whole.size());
            TvmBodyStream stream(pieces);
            ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
            EXPECT_TRUE(stream.data() == whole);
            for (const qint64 step : {qint64(79), qint64(4093), qint64(65536)}) {
                for (const qint64 start : {qint64(1), qint64(7 + text.size() / 2), qint64(whole.size() - 5)}) {
                    ASSERT_TRUE(stream.seek(start));
                    QByteArray read;
                    for (QByteArray chunk; !(chunk = stream.read(step)).isEmpty();)
                        read += chunk;
                    EXPECT_TRUE(read == whole.mid(start)) << "step " << step << " from " << start;
                }
            }
        }
    }
    // No bytes, no piece.
    TBodyPieces empty;
    empty.AppendBase64({}, "\r\n");
    EXPECT_TRUE(empty.IsEmpty());
}

// Body bytes sent map to the bytes of the Base64 pieces' sources that they carry: whole groups of
// four characters only, never a line break, the padding of a piece's end to its real size, and
// nothing for bytes or a file sent as it is.
TEST(RequestBodyTest, CountsTheEncodedContentThatTheBytesSentCarry)
{
    QTemporaryDir dir;
    TBodyPieces pieces;
    pieces.AppendBytes("{\"a\":\""); // 0..6
    // 116 bytes: lines of 57, 57 and 2 bytes, the last 4 characters with padding; 6..170.
    pieces.AppendBase64(Pattern(116, 'e'), "\\r\\n");
    pieces.AppendBytes("\",\"f\":");                                                             // 170..176
    pieces.AppendFile(OpenFile(dir.filePath(u"raw"_s), Pattern(10, 'r')), 10);                   // 176..186
    pieces.AppendBytes(",");                                                                     // 186..187
    pieces.AppendFileBase64(OpenFile(dir.filePath(u"encoded"_s), Pattern(57, 'f')), 57, "\r\n"); // 187..263
    pieces.AppendBytes("}");
    ASSERT_EQ(pieces.Size(), 264);
    const std::pair<qint64, qint64> rows[] = {
        {-1, 0},    {0, 0},     {6, 0},     {9, 0},     {10, 3},     {82, 57},   {85, 57},
        {86, 57},   {90, 60},   {166, 114}, {169, 114}, {170, 116},  {186, 116}, {187, 116},
        {191, 119}, {262, 170}, {263, 173}, {264, 173}, {1000, 173},
    };
    for (const auto &[sent, carried] : rows)
        EXPECT_EQ(pieces.Base64SourceCount(sent), carried) << "after " << sent << " bytes";
}

// A file that has become shorter than its piece fails the read with its name; one that grew
// gives the bytes it had.
TEST(RequestBodyTest, FileThatChangedAfterItWasAdded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"robot.dat"_s);
    const QByteArray content = Pattern(5000, 'r');
    struct Row
    {
        const char *Name;
        QByteArray NowOnDisk;
        bool Readable;
    };
    const Row rows[] = {
        {"grown", content + "more", true},
        {"shorter", content.left(4000), false},
    };
    for (const bool base64 : {false, true}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(testing::Message() << row.Name << (base64 ? " as Base64" : ""));
            TBodyPieces pieces;
            pieces.AppendBytes("<");
            if (base64)
                pieces.AppendFileBase64(OpenFile(path, content), content.size(), "\r\n");
            else
                pieces.AppendFile(OpenFile(path, content), content.size());
            QFile rewrite(path);
            ASSERT_TRUE(rewrite.open(QIODevice::WriteOnly));
            rewrite.write(row.NowOnDisk);
            rewrite.close();
            TvmBodyStream stream(pieces);
            ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
            QByteArray buffer(pieces.Size(), Qt::Uninitialized);
            const qint64 read = stream.read(buffer.data(), buffer.size());
            if (row.Readable) {
                EXPECT_EQ(buffer, "<" + (base64 ? Base64Lines::EncodeToByteArray(content) : content));
            } else {
                EXPECT_EQ(read, -1);
                EXPECT_TRUE(stream.errorString().contains(path)) << stream.errorString().toStdString();
            }
        }
    }
}
