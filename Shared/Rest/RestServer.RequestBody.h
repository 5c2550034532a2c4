#pragma once

// Request bodies made of bytes in memory and of files that are read while the body is sent, as
// they are or as Base64 text made while the body is sent.

#include "uSOClasses.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// A file opened for a body, shared by every device that reads the body (and by the stream
// fields that stand for it).
using TBodyFile = TSharedFile;

// One piece of a body: bytes, or the first FileSize bytes of a file; either as they are or as
// their Base64 text in lines of 76 characters joined by Base64LineBreak.
struct TBodyPiece
{
    QByteArray Bytes;
    std::shared_ptr<TBodyFile> File;
    qint64 FileSize = 0;
    std::optional<QByteArray> Base64LineBreak;

    bool IsFile() const { return File != nullptr; }
    bool IsBase64() const { return Base64LineBreak.has_value(); }
    // The bytes the piece is made from.
    qint64 SourceSize() const { return IsFile() ? FileSize : Bytes.size(); }
    // The bytes the piece adds to the body.
    qint64 Size() const;
};

// A body as its pieces in order; bytes are shared, never copied, when the list is.
class TBodyPieces
{
public:
    const QList<TBodyPiece> &Items() const { return FItems; }
    bool IsEmpty() const { return FItems.isEmpty(); }
    qint64 Size() const;
    bool HasFiles() const;

    // Small bytes join the piece before them when that one holds small bytes too; large
    // ones stay a piece of their own, shared, not copied.
    void AppendBytes(const QByteArray &ABytes);
    // The file's first ASize bytes, read when the body is.
    void AppendFile(const std::shared_ptr<TBodyFile> &AFile, qint64 ASize);
    // The Base64 text of the bytes or of the file's first ASize bytes, in lines of 76 characters
    // joined by ALineBreak, encoded when the body is read (a JSON text writes a stream's CR LF
    // as the four characters \r\n).
    void AppendBase64(const QByteArray &ABytes, const QByteArray &ALineBreak);
    void AppendFileBase64(const std::shared_ptr<TBodyFile> &AFile, qint64 ASize, const QByteArray &ALineBreak);
    void Append(const TBodyPiece &APiece);
    // Removes the last ACount bytes; they must lie in the last piece, which holds bytes.
    void ChopBytes(qsizetype ACount);
    void Clear() { FItems.clear(); }
    // The bytes of the Base64 pieces' sources that the first ABodyCount bytes of the body carry:
    // a transfer's progress counted in the content it encodes rather than in the body's text.
    qint64 Base64SourceCount(qint64 ABodyCount) const;

private:
    QList<TBodyPiece> FItems;
};

// The body of a data object's JSON text, the bytes Serialize::ToJsonUtf8 gives, in which the
// stream fields' Base64 text is made while the body is read: a stream that stands for a file
// is read then, and only then.
TBodyPieces JsonBodyPieces(TSerializableObject *AObject, bool AIncludeNoStore = true,
                           bool AAlwaysSerializeClassName = false);

// Reads the pieces of a body as one seekable device, opened read-only. Files are read in place
// into the reader's buffer and Base64 text is made there, a block at a time, so the body never
// holds a file or its text in memory; a file that has become shorter than its piece fails the
// read.
class TvmBodyStream : public QIODevice
{
public:
    explicit TvmBodyStream(TBodyPieces APieces = {});

    const TBodyPieces &Pieces() const { return FPieces; }
    // Replaces the pieces; the position stays where it was, within the new size.
    void SetPieces(TBodyPieces APieces);
    // The whole body in memory, its files read (as QBuffer::data answers its bytes).
    QByteArray data() const;

    bool open(OpenMode AMode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return FSize; }
    bool seek(qint64 APos) override;

protected:
    qint64 readData(char *AData, qint64 AMaxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    TBodyPieces FPieces;
    qint64 FSize = 0;
};
