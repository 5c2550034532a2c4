#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

// Writes a zip archive at APath holding one entry AEntry with AContent, as language files are.
inline bool WriteZipEntry(const QString &APath, const QByteArray &AContent, const char *AEntry = "translation.json")
{
    int Error = 0;
    zip_t *Archive = zip_open(QFile::encodeName(APath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    if (!Archive)
        return false;
    // libzip reads the buffer when the archive is closed, so it gets its own copy.
    void *Copy = malloc(static_cast<size_t>(AContent.size()) + 1);
    memcpy(Copy, AContent.constData(), static_cast<size_t>(AContent.size()));
    zip_source_t *Source = zip_source_buffer(Archive, Copy, static_cast<zip_uint64_t>(AContent.size()), 1);
    if (!Source || zip_file_add(Archive, AEntry, Source, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(Source);
        zip_discard(Archive);
        return false;
    }
    return zip_close(Archive) == 0;
}

inline bool WriteRawFile(const QString &APath, const QByteArray &AContent)
{
    QFile F(APath);
    return F.open(QIODevice::WriteOnly) && F.write(AContent) == AContent.size();
}
