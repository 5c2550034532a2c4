/*
 * Checks that the program settings read and write two string values in the native user-scope
 * settings store, and that the remembered-login file path depends on the LOCALAPPDATA environment
 * variable. Before each test, the fixture redirects the native settings path into a temporary
 * folder and sets the application name. That way TProgramSettings and the Stored() helper open the
 * same organisation and application store. A value written through either side is expected on the
 * other, and an unset key reads as an empty optional.
 */
#include "uClient.Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Settings in a private folder, under the program kind's name as an earlier build stored them.
class ProgramSettingsTest : public ::testing::Test
{
protected:
    // Order matters: the settings path must be redirected before any QSettings object is created,
    // because setPath has no effect on objects that already exist.
    void SetUp() override
    {
        // If the temporary folder could not be created, the redirected path would be unusable, so
        // the test stops here.
        ASSERT_TRUE(Dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.filePath(u"config"_s));
        QCoreApplication::setApplicationName(u"Tallyhaul"_s);
    }
    // LOCALAPPDATA is cleared even when a test fails before its own unset, so it cannot leak into
    // later tests.
    void TearDown() override { qunsetenv("LOCALAPPDATA"); }

    // Opens a new store on each call under the same organisation and application names. Each
    // temporary QSettings writes back when destroyed, so a value set through one is visible to the
    // next read.
    static QSettings Stored()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Tallyhaul"_s, u"Tallyhaul"_s);
    }

    QTemporaryDir Dir;
};

} // namespace

TEST_F(ProgramSettingsTest, ValuesAreReadAndWrittenUnderTheKeysEarlierBuildsUsed)
{
    // The temporary folder starts empty, so both keys are absent and read as empty optionals.
    EXPECT_FALSE(TProgramSettings::ServerAddress().has_value());
    EXPECT_FALSE(TProgramSettings::RobotFileDir().has_value());

    Stored().setValue(u"ServerAddress"_s, u"https://farm.example:8443"_s);
    Stored().setValue(u"RobotFileDir"_s, u"/data/robot/"_s);
    EXPECT_EQ(TProgramSettings::ServerAddress(), u"https://farm.example:8443"_s);
    EXPECT_EQ(TProgramSettings::RobotFileDir(), u"/data/robot/"_s);

    // An empty value is a stored value, not a missing one.
    Stored().setValue(u"RobotFileDir"_s, QString());
    EXPECT_EQ(TProgramSettings::RobotFileDir(), QString());

    TProgramSettings::SetServerAddress(u"http://10.0.0.5:8080"_s);
    TProgramSettings::SetRobotFileDir(u"/mnt/usb/"_s);
    EXPECT_EQ(Stored().value(u"ServerAddress"_s).toString(), u"http://10.0.0.5:8080"_s);
    EXPECT_EQ(Stored().value(u"RobotFileDir"_s).toString(), u"/mnt/usb/"_s);
}

TEST_F(ProgramSettingsTest, TheRememberedLoginFileLiesInLocalAppDataOrElseTheUsersDataFolder)
{
    qputenv("LOCALAPPDATA", Dir.filePath(u"local"_s).toLocal8Bit());
    // The folder need not exist, since nothing here creates it; the name is simply that folder
    // joined with the file name.
    EXPECT_EQ(TProgramSettings::RememberedLoginFileName(), Dir.filePath(u"local/QORClient.ini"_s));

    qunsetenv("LOCALAPPDATA");
    // Without the variable, the generic writable data location is the fallback folder.
    EXPECT_EQ(TProgramSettings::RememberedLoginFileName(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(u"QORClient.ini"_s));
}
