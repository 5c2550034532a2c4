#include "RestServer.RequestBody.h"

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

} // namespace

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
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        TBodyPieces pieces;
        pieces.AppendBytes("<");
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
            EXPECT_EQ(buffer, "<" + content);
        } else {
            EXPECT_EQ(read, -1);
            EXPECT_TRUE(stream.errorString().contains(path)) << stream.errorString().toStdString();
        }
    }
}
