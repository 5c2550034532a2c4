#include "../../Shared/App/LanguageFileFixture.h"
#include "PrivateFolders.h"
#include "Shared.Base.Utils.h"
#include "Shared.Dialogs.h"
#include "fClient.Main.h"
#include "uClient.AppMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Records whether the window it watches was ever shown.
class TShowWatcher : public QObject
{
public:
    bool Shown = false;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Show)
            Shown = true;
        return QObject::eventFilter(AWatched, AEvent);
    }
};

// The program's own folders point into a private one; the language file lies beside this test
// program, as it lies beside the client.
class ClientStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        const QString runtime = MakeRuntimeFolder(Dir.path());
        ASSERT_FALSE(runtime.isEmpty());
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        qputenv("LOCALAPPDATA", Dir.filePath(u"local"_s).toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.filePath(u"config"_s));
        SetCmdLineArguments(QStringList{u"TallyhaulClient"_s});
        SetMessageAnswerer([this](const TMessageRequest &ARequest) {
            Messages.append(ARequest);
            return mrOk;
        });
    }
    void TearDown() override
    {
        RemoveLanguageFile();
        SetMessageAnswerer({});
        SetCmdLineArguments(std::nullopt);
        qunsetenv("LOCALAPPDATA");
        qunsetenv("XDG_RUNTIME_DIR");
    }

    static QString LanguageFile() { return QDir(QCoreApplication::applicationDirPath()).filePath(u"Language.vdic"_s); }
    static void RemoveLanguageFile()
    {
        QFile::remove(LanguageFile());
        QDir(LanguageFile()).removeRecursively();
    }

    QTemporaryDir Dir;
    QList<TMessageRequest> Messages;
};

} // namespace

// A language file that is there but cannot be read or is no dictionary: the program says so
// and ends without showing its window.
TEST_F(ClientStartupTest, AnUnreadableLanguageFileEndsTheProgramWithoutShowingItsWindow)
{
    const struct
    {
        const char *Name;
        std::function<bool()> Make;
    } cases[] = {
        {"a folder", [] { return QDir().mkpath(LanguageFile()); }},
        {"not a zip archive", [] { return WriteRawFile(LanguageFile(), "Language"); }},
        {"no translation.json", [] { return WriteZipEntry(LanguageFile(), "{}", "other.json"); }},
        {"no dictionary", [] { return WriteZipEntry(LanguageFile(), "[\"Translations\"]"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        RemoveLanguageFile();
        ASSERT_TRUE(c.Make());
        Messages.clear();
        TShowWatcher watcher;
        bool made = false;
        const int exitCode = AppMain([&](TfrmClientMain *AForm) {
            made = true;
            AForm->installEventFilter(&watcher);
            // A start that went on would wait for a login nobody gives.
            EXPECT_TRUE(AForm->Terminated());
            if (!AForm->Terminated())
                AForm->TerminateApplication();
        });
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(made);
        EXPECT_FALSE(watcher.Shown);
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_EQ(Messages[0].Kind, TMessageBoxKind::Styled);
        EXPECT_EQ(Messages[0].Caption, u"Translation"_s);
        EXPECT_EQ(Messages[0].Text, u"Unable to open language file!"_s);
        EXPECT_EQ(Messages[0].DlgType, mtError);
        EXPECT_EQ(Messages[0].Buttons, QList<TMsgDlgBtn>{mbOK});
    }
}
