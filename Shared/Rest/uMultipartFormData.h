#pragma once

// multipart/form-data request bodies built in memory.

#include "SysUtils.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

class TSerializableObject;

// A file that cannot be opened for reading.
class EFOpenError : public Exception
{
public:
    using Exception::Exception;
};

// A multipart/form-data request body built in memory: parts in the order they are added, the
// closing delimiter written when the body is taken (and removed again when a part follows).
class TvmMultipartFormData
{
public:
    TvmMultipartFormData();

    QString Boundary() const { return FBoundary; }
    // "multipart/form-data; boundary=" and the boundary.
    QString GetMimeTypeHeader() const;
    QString MimeTypeHeader() const { return GetMimeTypeHeader(); }
    // Closes the body unless it is closed already; the stream stands at its end.
    QBuffer *GetStream();
    QBuffer *Stream() { return GetStream(); }

    // An empty content type writes no Content-Type line.
    void AddField(const QString &AField, const QString &AValue, const QString &AContentType = QString());
    void AddJsonObject(const QString &AField, TSerializableObject *AObject);
    // Raises EFOpenError when the file cannot be read; the body is then unchanged.
    void AddFile(const QString &AFieldName, const QString &AFilePath);
    void AddFileContent(const QString &AFieldName, const QString &AFileName, const QString &AContentType,
                        const QByteArray &AFileContent);

    // The MIME type for a file name's extension; "application/octet-stream" when unknown.
    static QString GetMimeTypeForFile(const QString &AFileName);

private:
    void RemoveLastBoundary();
    void WriteLine(const QString &AText);
    void WriteRawBytes(const QByteArray &ABytes);
    void WriteFilePart(const QString &AFieldName, const QString &AFileName, const QString &AContentType,
                       const QByteArray &AContent);

    QString FBoundary;
    QBuffer FStream;
    bool FLastBoundaryWrited = false;
};
