#pragma once

// A runtime folder of a test's own: the single-instance lock and socket of the program a test
// starts live there, so tests that start the program run side by side.

#include <QDir>
#include <QFile>
#include <QString>

// Makes AParent/runtime, readable by its owner alone as a runtime folder must be; its path, or
// empty when it cannot be made.
inline QString MakeRuntimeFolder(const QString &AParent)
{
    const QString folder = QDir(AParent).filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QString();
    return folder;
}
