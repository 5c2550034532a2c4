/*
 * Checks the open-file dialog factory against Qt's own file dialog. The dialog must be the
 * non-native picker for one existing file, start at the folder of the given path, show Qt's labels
 * in the program's language and give the size, type and date columns room for their text. The
 * fixture builds a temporary folder with two dated files and a subfolder, points user settings
 * into it, writes a two-language dictionary and loads it before each test.
 */
#include "LanguageFileFixture.h"
#include "Shared.FileDialogs.h"
#include "Shared.TranslationManager.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A folder of robot files, the program in Dutch, and settings of the test's own (Qt's dialog
// keeps its state among the user's settings).
class FileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // User-scope settings in native format are stored under the temporary folder, so the
        // dialog's saved state stays out of the real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Dir.filePath(u"config"_s));
        // mkpath creates both robot and robot/old. Together with the two files below, the robot
        // folder lists three rows.
        ASSERT_TRUE(QDir(Dir.path()).mkpath(u"robot/old"_s));
        AddFile(u"robot/result.csv"_s, 1455);
        AddFile(u"robot/notes.txt"_s, 12);
        const QString languageFile = Dir.filePath(u"Language.vdic"_s);
        ASSERT_TRUE(WriteZipEntry(languageFile, R"({"LanguageCount": 2, "Languages": [
            {"EnglishName": "English", "Primary": 9, "Sub": 1, "ISOLanguage": "en"},
            {"EnglishName": "Dutch", "Primary": 19, "Sub": 1, "ISOLanguage": "nl"}],
          "TranslationCount": 0, "Translations": []})"));
        // The dictionary must put the program in Dutch. The "Zoeken in:" check in the first test
        // relies on this.
        ASSERT_TRUE(Manager.LoadDictionary(languageFile, 1043));
    }

    void AddFile(const QString &AName, int ASize)
    {
        QFile file(Dir.filePath(AName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The files get 1455 and 12 bytes, so the size column shows values of different lengths.
        file.write(QByteArray(ASize, 'x'));
        file.flush();
        // A date whose month and time are as wide as dates get.
        ASSERT_TRUE(
            file.setFileTime(QDateTime(QDate(2024, 12, 12), QTime(14, 14, 33)), QFileDevice::FileModificationTime));
    }

    QTemporaryDir Dir;
    TTranslationManager Manager;
};

} // namespace

TEST_F(FileDialogTest, QtsPickerInTheProgramsLanguageStartsAtTheGivenFile)
{
    // The second field is a file path: the dialog opens its folder and preselects the file. An
    // empty first field leaves the default title.
    const auto dialog = CreateOpenFileDialog(nullptr, {QString(), Dir.filePath(u"robot/result.csv"_s)});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->directory().absolutePath(), Dir.filePath(u"robot"_s));
    EXPECT_EQ(dialog->selectedFiles(), QStringList{Dir.filePath(u"robot/result.csv"_s)});
    const struct
    {
        const char *Label;
        const char *English;
    } labels[] = {{"lookInLabel", "Look in:"}, {"fileNameLabel", "File &name:"}, {"fileTypeLabel", "Files of type:"}};
    for (const auto &label : labels) {
        const auto *widget = dialog->findChild<QLabel *>(QLatin1String(label.Label));
        ASSERT_NE(widget, nullptr) << label.Label;
        // Each label must differ from Qt's English text and equal what Qt's translator returns for
        // it, so Qt's own translation is installed.
        EXPECT_NE(widget->text(), QLatin1String(label.English)) << label.Label;
        EXPECT_EQ(widget->text(), QCoreApplication::translate("QFileDialog", label.English)) << label.Label;
    }
    EXPECT_EQ(dialog->findChild<QLabel *>(u"lookInLabel"_s)->text(), u"Zoeken in:"_s);

    // A path ending in a slash opens that folder itself, and the first field becomes the window
    // title.
    const auto folder = CreateOpenFileDialog(nullptr, {u"Robot file"_s, Dir.filePath(u"robot/old/"_s)});
    EXPECT_EQ(folder->windowTitle(), u"Robot file"_s);
    EXPECT_EQ(folder->directory().absolutePath(), Dir.filePath(u"robot/old"_s));
}

// Qt's own column widths fit "128.88 GB" and "10/29/81 02:02PM"; a file's size, type and date
// must show whole.
TEST_F(FileDialogTest, SizeTypeAndDateOfEveryFileShowWhole)
{
    // The dialog is shown so the tree view lays out its columns before widths are measured.
    const auto dialog = CreateOpenFileDialog(nullptr, {QString(), Dir.filePath(u"robot/"_s)});
    dialog->show();
    auto *view = dialog->findChild<QTreeView *>(u"treeView"_s);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    const QAbstractItemModel *model = view->model();
    // Ready once the three rows exist and each has its type column (2) filled. The file system
    // model fills rows asynchronously.
    const auto loaded = [&] {
        if (model->rowCount(view->rootIndex()) != 3)
            return false;
        for (int row = 0; row < 3; ++row)
            if (model->index(row, 2, view->rootIndex()).data().toString().isEmpty())
                return false;
        return true;
    };
    // Waits up to ten seconds, then processes pending events so column widths settle after the
    // last rows arrive.
    ASSERT_TRUE(QTest::qWaitFor(loaded, 10000));
    QCoreApplication::processEvents();

    for (int row = 0; row < 3; ++row) {
        // Columns 1 to 3 are size, type and date. Each cell's hint must fit its column and lie
        // inside the viewport.
        for (int column = 1; column <= 3; ++column) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            SCOPED_TRACE(index.data().toString().toStdString());
            EXPECT_LE(view->sizeHintForIndex(index).width(), view->columnWidth(column));
            EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(index)));
        }
    }
}
