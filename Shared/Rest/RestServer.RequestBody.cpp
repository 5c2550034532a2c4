#include "RestServer.RequestBody.h"

#include "Base64Lines.h"
#include "uSO.h"

#include <algorithm>
#include <cstring>

namespace {

// A Base64 line of 76 characters holds 57 bytes.
constexpr qint64 Base64LineBytes = 57;
constexpr qint64 Base64LineChars = 76;
// Lines made from one read of a file.
constexpr qint64 Base64BlockLines = 1024;

qint64 Base64TextSize(qint64 ASourceSize, qint64 ALineBreakSize)
{
    const qint64 lines = (ASourceSize + Base64LineBytes - 1) / Base64LineBytes;
    return (ASourceSize + 2) / 3 * 4 + ALineBreakSize * std::max<qint64>(lines - 1, 0);
}

QString FileReadError(const QFile &AFile)
{
    return QStringLiteral("The file \"%1\" could not be read to the end of its part").arg(AFile.fileName());
}

// Reads ACount bytes of a file piece from AOffset on to AData; false when the file ends before.
bool ReadFile(const TBodyPiece &APiece, qint64 AOffset, qint64 ACount, char *AData)
{
    QFile &file = APiece.File->File;
    std::lock_guard<std::mutex> lock(APiece.File->Mutex);
    return (file.pos() == AOffset || file.seek(AOffset)) && file.read(AData, ACount) == ACount;
}

// Writes ACount characters of a Base64 piece's text from AOffset on to AOut, a line at a time
// from the bytes of up to Base64BlockLines lines read at once.
bool ReadBase64(const TBodyPiece &APiece, qint64 AOffset, qint64 ACount, char *AOut)
{
    const QByteArray &lineBreak = *APiece.Base64LineBreak;
    const qint64 unit = Base64LineChars + lineBreak.size();
    const qint64 sourceSize = APiece.SourceSize();
    qint64 line = AOffset / unit;
    // Characters of the first line that lie before AOffset.
    qint64 skip = AOffset % unit;
    QByteArray buffer;
    QByteArray partial(unit, Qt::Uninitialized);
    while (ACount > 0) {
        const qint64 from = line * Base64LineBytes;
        const qint64 lines = std::min(Base64BlockLines, (skip + ACount + unit - 1) / unit);
        const qint64 count = std::min(lines * Base64LineBytes, sourceSize - from);
        const char *source = nullptr;
        if (APiece.IsFile()) {
            buffer.resize(count);
            if (!ReadFile(APiece, from, count, buffer.data()))
                return false;
            source = buffer.constData();
        } else {
            source = APiece.Bytes.constData() + from;
        }
        for (qint64 done = 0; done < count && ACount > 0; done += Base64LineBytes) {
            const qint64 bytes = std::min(Base64LineBytes, count - done);
            const qint64 chars = (bytes + 2) / 3 * 4;
            const qint64 length = from + done + bytes == sourceSize ? chars : unit;
            // A whole line goes straight to AOut; the first and last of a read through a copy.
            char *out = skip == 0 && length <= ACount ? AOut : partial.data();
            Base64Lines::EncodeTo(reinterpret_cast<const unsigned char *>(source + done), size_t(bytes), out);
            std::memcpy(out + chars, lineBreak.constData(), size_t(length - chars));
            const qint64 taken = std::min(length - skip, ACount);
            if (out == partial.data())
                std::memcpy(AOut, partial.constData() + skip, size_t(taken));
            AOut += taken;
            ACount -= taken;
            skip = 0;
        }
        line += lines;
    }
    return true;
}

} // namespace

qint64 TBodyPiece::Size() const
{
    return IsBase64() ? Base64TextSize(SourceSize(), Base64LineBreak->size()) : SourceSize();
}

qint64 TBodyPieces::Size() const
{
    qint64 size = 0;
    for (const TBodyPiece &piece : FItems)
        size += piece.Size();
    return size;
}

bool TBodyPieces::HasFiles() const
{
    return std::any_of(FItems.begin(), FItems.end(), [](const TBodyPiece &APiece) { return APiece.IsFile(); });
}

namespace {

// Bytes of at least this size stay a piece of their own, shared with the caller, instead of
// being copied onto the piece before them.
constexpr qsizetype SharedPieceSize = 64 * 1024;

} // namespace

void TBodyPieces::AppendBytes(const QByteArray &ABytes)
{
    if (ABytes.isEmpty())
        return;
    if (!FItems.isEmpty() && !FItems.last().IsFile() && !FItems.last().IsBase64() &&
        FItems.last().Bytes.size() < SharedPieceSize && ABytes.size() < SharedPieceSize)
        FItems.last().Bytes.append(ABytes);
    else
        FItems.append({ABytes, {}, 0, {}});
}

void TBodyPieces::AppendFile(const std::shared_ptr<TBodyFile> &AFile, qint64 ASize)
{
    if (ASize > 0)
        FItems.append({{}, AFile, ASize, {}});
}

void TBodyPieces::AppendBase64(const QByteArray &ABytes, const QByteArray &ALineBreak)
{
    if (!ABytes.isEmpty())
        FItems.append({ABytes, {}, 0, ALineBreak});
}

void TBodyPieces::AppendFileBase64(const std::shared_ptr<TBodyFile> &AFile, qint64 ASize, const QByteArray &ALineBreak)
{
    if (ASize > 0)
        FItems.append({{}, AFile, ASize, ALineBreak});
}

void TBodyPieces::Append(const TBodyPiece &APiece)
{
    if (APiece.IsBase64()) {
        if (APiece.SourceSize() > 0)
            FItems.append(APiece);
    } else if (APiece.IsFile())
        AppendFile(APiece.File, APiece.FileSize);
    else
        AppendBytes(APiece.Bytes);
}

void TBodyPieces::ChopBytes(qsizetype ACount)
{
    QByteArray &bytes = FItems.last().Bytes;
    bytes.chop(ACount);
    if (bytes.isEmpty())
        FItems.removeLast();
}

qint64 TBodyPieces::Base64SourceCount(qint64 ABodyCount) const
{
    qint64 count = 0;
    for (const TBodyPiece &piece : FItems) {
        if (ABodyCount <= 0)
            break;
        if (piece.IsBase64()) {
            if (ABodyCount >= piece.Size()) {
                count += piece.SourceSize();
            } else {
                // Whole lines, then the whole groups of four characters sent of the line begun.
                const qint64 unit = Base64LineChars + piece.Base64LineBreak->size();
                const qint64 chars = std::min(ABodyCount % unit, Base64LineChars);
                count += std::min(ABodyCount / unit * Base64LineBytes + chars / 4 * 3, piece.SourceSize());
            }
        }
        ABodyCount -= piece.Size();
    }
    return count;
}

TBodyPieces JsonBodyPieces(TSerializableObject *AObject, bool AIncludeNoStore, bool AAlwaysSerializeClassName)
{
    TBodyPieces pieces;
    for (const TJsonPiece &piece : Serialize::ToJsonPieces(AObject, AIncludeNoStore, AAlwaysSerializeClassName)) {
        if (!piece.Stream)
            pieces.AppendBytes(piece.Text);
        else if (piece.Stream->IsFile())
            pieces.AppendFileBase64(piece.Stream->File(), piece.Stream->Size(), piece.LineBreak);
        else
            pieces.AppendBase64(piece.Stream->Bytes(), piece.LineBreak);
    }
    return pieces;
}

TvmBodyStream::TvmBodyStream(TBodyPieces APieces) : FPieces(std::move(APieces)), FSize(FPieces.Size()) {}

void TvmBodyStream::SetPieces(TBodyPieces APieces)
{
    FPieces = std::move(APieces);
    FSize = FPieces.Size();
    if (isOpen() && pos() > FSize)
        seek(FSize);
}

QByteArray TvmBodyStream::data() const
{
    TvmBodyStream copy(FPieces);
    copy.open(QIODevice::ReadOnly);
    QByteArray bytes(qsizetype(FSize), Qt::Uninitialized);
    const qint64 read = copy.read(bytes.data(), FSize);
    bytes.truncate(qsizetype(std::max<qint64>(read, 0)));
    return bytes;
}

bool TvmBodyStream::open(OpenMode AMode)
{
    if ((AMode & QIODevice::WriteOnly) != 0)
        return false;
    // Reads go straight into the reader's buffer; the files are not buffered either.
    return QIODevice::open(AMode | QIODevice::Unbuffered);
}

bool TvmBodyStream::seek(qint64 APos)
{
    return APos <= FSize && QIODevice::seek(APos);
}

qint64 TvmBodyStream::readData(char *AData, qint64 AMaxSize)
{
    qint64 at = pos();
    qint64 done = 0;
    qint64 start = 0;
    for (const TBodyPiece &piece : FPieces.Items()) {
        const qint64 size = piece.Size();
        if (done == AMaxSize)
            break;
        if (at >= start + size) {
            start += size;
            continue;
        }
        const qint64 offset = at - start;
        const qint64 count = std::min(size - offset, AMaxSize - done);
        if (!piece.IsFile() && !piece.IsBase64()) {
            std::memcpy(AData + done, piece.Bytes.constData() + offset, size_t(count));
        } else if (!(piece.IsBase64() ? ReadBase64(piece, offset, count, AData + done)
                                      : ReadFile(piece, offset, count, AData + done))) {
            // Only a file part fails: it became shorter than it was when it was added.
            setErrorString(FileReadError(piece.File->File));
            return -1;
        }
        done += count;
        at += count;
        start += size;
    }
    return done;
}
