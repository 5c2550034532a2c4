#pragma once

// The table of MIME types by file-name extension that multipart bodies name their files with.

#include <QString>

// The MIME type of an extension (without the dot, any letter case); empty when unknown.
QString MimeTypeOfExtension(const QString &AExtension);
