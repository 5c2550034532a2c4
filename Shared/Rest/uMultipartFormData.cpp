/*
 * Builds a multipart/form-data request body as a list of pieces: in-memory bytes for headers,
 * fields and sequential sources, and file references for seekable files, which are read only when
 * the body is streamed. Each Add call first removes the closing delimiter if GetStream wrote one,
 * then appends the part's delimiter line, headers, blank line, content and CR LF. GetStream writes
 * the closing delimiter once and gives the same stream, holding the current pieces, to every
 * caller.
 */
#include "uMultipartFormData.h"

#include "MimeTypes.h"
#include "uSO.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// A quote or line break inside a quoted header parameter would end it early or start a header of
// its own; they are written percent-escaped.
QString EscapeHeaderParameter(const QString &AText)
{
    QString escaped;
    escaped.reserve(AText.size());
    // Example: a field name a"b is written as a%22b, so the quoted parameter cannot end early.
    for (const QChar c : AText) {
        if (c == u'"') {
            escaped += u"%22";
        } else if (c == u'\r') {
            escaped += u"%0D";
        } else if (c == u'\n') {
            escaped += u"%0A";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

TvmMultipartFormData::TvmMultipartFormData()
{
    // The system's own generator: boundaries of bodies made at the same moment still differ.
    QRandomGenerator *random = QRandomGenerator::system();
    const auto number = [random] {
        // bounded(0x7FFFFFFF) stays below 0x80000000, so each call yields exactly 8 uppercase hex
        // digits. The boundary is therefore 19 + 16 = 35 characters.
        return QStringLiteral("%1").arg(random->bounded(0x7FFFFFFF), 8, 16, QLatin1Char('0')).toUpper();
    };
    FBoundary = QStringLiteral("-------vmBoundary--") + number() + number();
    // The stream is opened once here. GetStream only refreshes its pieces and position.
    FStream.open(QIODevice::ReadOnly);
}

QString TvmMultipartFormData::GetMimeTypeHeader() const
{
    return QStringLiteral("multipart/form-data; boundary=") + FBoundary;
}

TvmBodyStream *TvmMultipartFormData::GetStream()
{
    if (!FLastBoundaryWrited) {
        WriteLine(QStringLiteral("--") + FBoundary + QStringLiteral("--"));
        FLastBoundaryWrited = true;
    }
    // The pieces are handed to the stream at every call, so parts added since the last call are
    // included.
    FStream.SetPieces(FPieces);
    FStream.seek(FStream.size());
    return &FStream;
}

void TvmMultipartFormData::RemoveLastBoundary()
{
    if (FLastBoundaryWrited) {
        // The closing line is "--", the boundary, "--" and CR LF, so it takes the boundary plus 6
        // bytes; with the 35-character boundary that is 41 bytes.
        FPieces.ChopBytes(FBoundary.toUtf8().size() + 6);
        FLastBoundaryWrited = false;
    }
}

void TvmMultipartFormData::WriteLine(const QString &AText)
{
    WriteRawBytes(AText.toUtf8() + "\r\n");
}

void TvmMultipartFormData::WriteRawBytes(const QByteArray &ABytes)
{
    FPieces.AppendBytes(ABytes);
}

void TvmMultipartFormData::AddField(const QString &AField, const QString &AValue, const QString &AContentType)
{
    RemoveLastBoundary();
    WriteLine(QStringLiteral("--") + FBoundary);
    WriteLine(QStringLiteral("Content-Disposition: form-data; name=\"%1\"").arg(EscapeHeaderParameter(AField)));
    if (!AContentType.isEmpty()) {
        WriteLine(QStringLiteral("Content-Type: ") + AContentType);
    }
    // The empty line ends the part's headers; the value follows, and its CR LF comes before the
    // next delimiter.
    WriteLine(QString());
    WriteLine(AValue);
}

void TvmMultipartFormData::AddJsonObject(const QString &AField, TSerializableObject *AObject)
{
    AddField(AField, Serialize::ToJson(AObject, true, false), QStringLiteral("application/json"));
}

void TvmMultipartFormData::AddFile(const QString &AFieldName, const QString &AFilePath)
{
    auto file = std::make_shared<TBodyFile>();
    file->File.setFileName(AFilePath);
    // The file is opened before anything is written, so a failure throws while the body is still
    // unchanged.
    if (!file->File.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFilePath, file->File.errorString()));
    }
    const QString fileName = QFileInfo(AFilePath).fileName();
    // A pipe or device has no size to announce: its bytes are read now.
    const QByteArray content = file->File.isSequential() ? file->File.readAll() : QByteArray();
    WriteFilePartHeader(AFieldName, fileName, GetMimeTypeForFile(fileName));
    if (file->File.isSequential())
        WriteRawBytes(content);
    else
        FPieces.AppendFile(file, file->File.size());
    WriteRawBytes("\r\n");
}

void TvmMultipartFormData::AddFileContent(const QString &AFieldName, const QString &AFileName,
                                          const QString &AContentType, const QByteArray &AFileContent)
{
    WriteFilePartHeader(AFieldName, AFileName, AContentType);
    WriteRawBytes(AFileContent);
    WriteRawBytes("\r\n");
}

void TvmMultipartFormData::WriteFilePartHeader(const QString &AFieldName, const QString &AFileName,
                                               const QString &AContentType)
{
    RemoveLastBoundary();
    WriteLine(QStringLiteral("--") + FBoundary);
    WriteLine(QStringLiteral("Content-Disposition: form-data; name=\"%1\"; filename=\"%2\"")
                  .arg(EscapeHeaderParameter(AFieldName), EscapeHeaderParameter(AFileName)));
    WriteLine(QStringLiteral("Content-Type: ") + AContentType);
    WriteLine(QString());
}

QString TvmMultipartFormData::GetMimeTypeForFile(const QString &AFileName)
{
    // Both slash kinds are handled. With no slash the result is -1, and mid(0) keeps the whole
    // name.
    const qsizetype slash = qMax(AFileName.lastIndexOf(u'/'), AFileName.lastIndexOf(u'\\'));
    const QString name = AFileName.mid(slash + 1);
    // Example: "C:\dir\report.pdf" gives the extension "pdf". A name with no dot, such as
    // "README", gets application/octet-stream.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) {
        const QString type = MimeTypeOfExtension(name.mid(dot + 1));
        if (!type.isEmpty()) {
            return type;
        }
    }
    return QStringLiteral("application/octet-stream");
}
