#include "RestServer.RequestBody.h"

#include <algorithm>
#include <cstring>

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
    if (!FItems.isEmpty() && !FItems.last().IsFile() && FItems.last().Bytes.size() < SharedPieceSize &&
        ABytes.size() < SharedPieceSize)
        FItems.last().Bytes.append(ABytes);
    else
        FItems.append({ABytes, {}, 0});
}

void TBodyPieces::AppendFile(const std::shared_ptr<TBodyFile> &AFile, qint64 ASize)
{
    if (ASize > 0)
        FItems.append({{}, AFile, ASize});
}

void TBodyPieces::Append(const TBodyPiece &APiece)
{
    if (APiece.IsFile())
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
        if (!piece.IsFile()) {
            std::memcpy(AData + done, piece.Bytes.constData() + offset, size_t(count));
        } else {
            QFile &file = piece.File->File;
            std::lock_guard<std::mutex> lock(piece.File->Mutex);
            if ((file.pos() != offset && !file.seek(offset)) || file.read(AData + done, count) != count) {
                setErrorString(
                    QStringLiteral("The file \"%1\" could not be read to the end of its part").arg(file.fileName()));
                return -1;
            }
        }
        done += count;
        at += count;
        start += size;
    }
    return done;
}
