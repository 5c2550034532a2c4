/*
 * Reads and writes the per-user program settings through QSettings in the native format, with
 * organisation and application both set to QCoreApplication's application name, and builds the
 * path of the remembered-login file. Each call opens a fresh QSettings object, so no state is kept
 * between calls, and a read of a key that is not stored gives nullopt.
 */
#include "uClient.Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString ServerAddressKey = QStringLiteral("ServerAddress");
const QString RobotFileDirKey = QStringLiteral("RobotFileDir");

// The "registry" of the program kind, user scope: organisation and application are both the
// kind's name.
QSettings ProgramKindSettings()
{
    const QString kind = QCoreApplication::applicationName();
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kind, kind);
}

std::optional<QString> StoredText(const QString &AKey)
{
    const QSettings settings = ProgramKindSettings();
    // Checking contains first keeps an absent key apart from a stored empty text, which comes back
    // as an empty QString rather than nullopt.
    if (!settings.contains(AKey))
        return std::nullopt;
    return settings.value(AKey).toString();
}

} // namespace

std::optional<QString> TProgramSettings::ServerAddress()
{
    return StoredText(ServerAddressKey);
}

void TProgramSettings::SetServerAddress(const QString &AAddress)
{
    QSettings settings = ProgramKindSettings();
    if (!settings.isWritable())
        return;
    // An equal stored value skips both the write and the sync; a missing key counts as different
    // even when AAddress is empty, so it is then written.
    if (settings.contains(ServerAddressKey) && settings.value(ServerAddressKey).toString() == AAddress)
        return;
    settings.setValue(ServerAddressKey, AAddress);
    settings.sync();
}

std::optional<QString> TProgramSettings::RobotFileDir()
{
    return StoredText(RobotFileDirKey);
}

void TProgramSettings::SetRobotFileDir(const QString &AFolder)
{
    // The temporary QSettings is destroyed at the end of this statement, which writes the change;
    // unlike SetServerAddress there is no writability or equality check.
    ProgramKindSettings().setValue(RobotFileDirKey, AFolder);
}

QString TProgramSettings::RememberedLoginFileName()
{
    QString folder = qEnvironmentVariable("LOCALAPPDATA");
    // An unset or empty LOCALAPPDATA falls back to the generic per-user data folder.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(folder).filePath(QStringLiteral("QORClient.ini"));
}
