#pragma once

// multipart/form-data request bodies: parts in memory, file parts read while the body is sent.

#include "RestServer.RequestBody.h"
#include "SysUtils.h"

#include <QByteArray>
#include <QString>

class TSerializableObject;

// A file that cannot be opened for reading.
class EFOpenError : public Exception
{
public:
    using Exception::Exception;
};

// A multipart/form-data request body: parts in the order they are added, the closing
// delimiter written when the body is taken (and removed again when a part follows). A file
// added from disk stays there: its bytes are read while the body is sent or read, so a large
// file never lies in memory.
class TvmMultipartFormData
{
public:
    TvmMultipartFormData();

    QString Boundary() const { return FBoundary; }
    // "multipart/form-data; boundary=" and the boundary.
    QString GetMimeTypeHeader() const;
    QString MimeTypeHeader() const { return GetMimeTypeHeader(); }
    // Closes the body unless it is closed already; the stream stands at its end.
    TvmBodyStream *GetStream();
    TvmBodyStream *Stream() { return GetStream(); }
    // The closed body's pieces, as a request takes them.
    const TBodyPieces &Pieces() { return GetStream()->Pieces(); }

    // An empty content type writes no Content-Type line.
    void AddField(const QString &AField, const QString &AValue, const QString &AContentType = QString());
    void AddJsonObject(const QString &AField, TSerializableObject *AObject);
    // Raises EFOpenError when the file cannot be read; the body is then unchanged. The part
    // holds the file's bytes as they are now: a file that has become shorter when the body
    // is read fails that read.
    void AddFile(const QString &AFieldName, const QString &AFilePath);
    void AddFileContent(const QString &AFieldName, const QString &AFileName, const QString &AContentType,
                        const QByteArray &AFileContent);

    // The MIME type for a file name's extension; "application/octet-stream" when unknown.
    static QString GetMimeTypeForFile(const QString &AFileName);

private:
    void RemoveLastBoundary();
    void WriteLine(const QString &AText);
    void WriteRawBytes(const QByteArray &ABytes);
    void WriteFilePartHeader(const QString &AFieldName, const QString &AFileName, const QString &AContentType);

    QString FBoundary;
    TBodyPieces FPieces;
    TvmBodyStream FStream;
    bool FLastBoundaryWrited = false;
};
