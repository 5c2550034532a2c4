/*
 * Tests the build tool that makes the language file and the translation manager that reads its
 * output. The fixture writes languages.json and texts files into a temporary folder, runs the tool
 * as a separate process and loads what it wrote with 1043. A further test loads the file the build
 * puts beside the client. ResetGlobals puts the process-wide format settings and grid strings back
 * before and after each test, because loading a dictionary translates them, as the first test
 * shows.
 */
#include "FormatSettings.h"
#include "GridResourceStrings.h"
#include "IvDictionary.h"
#include "Shared.TranslationManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file the client build writes; the first test stops at its ASSERT when the build has not made
// it.
const QString BuiltLanguageFile = QStringLiteral(CLIENT_OUTPUT_DIR "/Language.vdic");

// A loaded dictionary rewrites these globals (month names, grid texts), so every test starts and
// ends with English formats and each grid string set back to its source text. The loop casts each
// index from 0 to GridResourceStringCount - 1 to the enum.
void ResetGlobals()
{
    FormatSettings() = TFormatSettings::English();
    for (int I = 0; I < GridResourceStringCount; ++I)
        SetGridResourceString(static_cast<TGridResourceString>(I),
                              GridResourceStringSource(static_cast<TGridResourceString>(I)));
}

class LanguageFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ResetGlobals();
    }
    void TearDown() override { ResetGlobals(); }

    // Makes missing parent folders first, so "texts/a.json" creates texts/. The QFile closes when
    // it goes out of scope on return, so the tool started later reads the whole content.
    QString Write(const QString &AName, const QByteArray &AContent)
    {
        const QString Path = Dir.filePath(AName);
        QDir().mkpath(QFileInfo(Path).path());
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(AContent);
        return Path;
    }

    // Runs the build's tool on languages.json and the given texts files; its exit code.
    int Make(const QStringList &ATexts)
    {
        // The arguments are the languages.json path, the output path, then the texts files in the
        // given order. That order decides which file is reported as holding a duplicate. A crashed
        // tool returns -1, which no test expects.
        QProcess Tool;
        Tool.start(QStringLiteral(MAKE_LANGUAGE_FILE),
                   QStringList{Dir.filePath(QStringLiteral("languages.json")), Output()} + ATexts);
        EXPECT_TRUE(Tool.waitForFinished(30000));
        Errors = QString::fromUtf8(Tool.readAllStandardError());
        return Tool.exitStatus() == QProcess::NormalExit ? Tool.exitCode() : -1;
    }

    QString Output() const { return Dir.filePath(QStringLiteral("Language.vdic")); }

    QTemporaryDir Dir;
    QString Errors;
};

// Two languages, so each texts entry needs two strings: the English source, then Dutch. Dutch has
// Primary 19 and Sub 1, and 1 × 1024 + 19 = 1043, the id the tests load with.
const QByteArray Languages = R"({"Languages": [
  {"EnglishName": "English", "NativeName": "English", "Primary": 9, "Sub": 1, "ISOLanguage": "en"},
  {"EnglishName": "Dutch", "NativeName": "Nederlands", "Primary": 19, "Sub": 1, "ISOLanguage": "nl"}
]})";

// The file the build puts beside the executable: Dutch for the default locale id, and a Dutch
// text for every entry, so the program runs translated.
TEST_F(LanguageFileTest, BuiltFileRunsTheProgramInDutch)
{
    ASSERT_TRUE(QFileInfo::exists(BuiltLanguageFile));
    TTranslationManager Manager;
    ASSERT_TRUE(Manager.LoadDictionary(BuiltLanguageFile, 1043));
    EXPECT_EQ(Manager.GetLanguageISO(), u"nl");
    EXPECT_EQ(Manager.GetLanguage(1).NativeName, u"Nederlands");
    const TIvCustomDictionary *Dictionary = Manager.Dictionary();
    EXPECT_EQ(Dictionary->Translate(QStringLiteral("Are you sure you want to exit?")),
              u"Weet u zeker dat u wilt afsluiten?");
    EXPECT_EQ(Dictionary->Translate(QStringLiteral("Upload robot file")), u"Robotbestand uploaden");
    EXPECT_EQ(FormatSettings().LongMonthNames[0], u"januari");
    EXPECT_EQ(GridResourceString(TGridResourceString::rsNoDataToDisplay), u"<Geen gegevens om weer te geven>");

    // Without the lower bound, an almost empty dictionary would pass the loop below untested.
    ASSERT_GT(Dictionary->Translations().size(), 100);
    for (const TIvTranslationItem &Item : Dictionary->Translations())
        EXPECT_EQ(Item.Match, TIvMatchKind::mkNormal) << Item.Source.toStdString() << " has no Dutch text";

    // English selects the source language: the texts stay as the program has them.
    Manager.SetLanguageByISO(QStringLiteral("en"));
    EXPECT_EQ(Manager.Dictionary()->Translate(QStringLiteral("Upload robot file")), u"Upload robot file");
}

TEST_F(LanguageFileTest, TextsKeepHashesLineBreaksAndTabs)
{
    Write(QStringLiteral("languages.json"), Languages);
    const QString Texts = Write(QStringLiteral("texts/a.json"), R"([
      ["Rack #1", "Rek #1"],
      ["Two\nlines\tand a tab", "Twee\nregels\ten een tab"],
      ["Not translated", ""]
    ])");
    ASSERT_EQ(Make({Texts}), 0) << Errors.toStdString();
    TTranslationManager Manager;
    ASSERT_TRUE(Manager.LoadDictionary(Output(), 1043));
    const TIvCustomDictionary *D = Manager.Dictionary();
    // The entry with an empty Dutch text still counts as one of the three.
    EXPECT_EQ(D->TranslationCount(), 3);
    EXPECT_EQ(D->Translate(QStringLiteral("Rack #1")), u"Rek #1");
    EXPECT_EQ(D->Translate(QStringLiteral("Two\nlines\tand a tab")), u"Twee\nregels\ten een tab");
    // An empty translation falls back to the source text.
    EXPECT_EQ(D->Translate(QStringLiteral("Not translated")), u"Not translated");
}

TEST_F(LanguageFileTest, FaultySourcesFailTheBuildWithAClearMessage)
{
    struct Case
    {
        const char *Name;
        QByteArray LanguagesJson;
        QByteArray First;
        QByteArray Second;
        const char *Message;
    };
    const Case Cases[] = {
        {"invalid JSON", Languages, "[\n  [\"OK\", \"OK\"],\n  [\"Save\" \"Opslaan\"]\n]", "[]",
         "first.json:3:19: error: not valid JSON: syntax error while parsing array"},
        {"missing Dutch", Languages, R"([["OK", "OK"], ["Save"]])", "[]",
         "first.json: error: entry 2 (\"Save\") has 1 text; every entry needs one per language (English, Dutch)"},
        {"not a text", Languages, R"([["Save", 12]])", "[]", "entry 1 (\"Save\"): text 1 is not a text"},
        {"empty source", Languages, R"([["", "Leeg"]])", "[]", "entry 1 (\"\"): the source text is empty"},
        {"not an array", Languages, R"({"Save": "Opslaan"})", "[]", "first.json: error: expected an array"},
        {"duplicate", Languages, R"([["Save", "Opslaan"]])", R"([["OK", "OK"], ["Save", "Bewaren"]])",
         "second.json: error: entry 2 (\"Save\") is already in"},
        {"unknown language key", R"({"Languages": [{"EnglishName": "English", "NativeName": "English",
            "Primary": 9, "Sub": 1, "ISOLanguage": "en", "Fontsize": 8}]})",
         "[]", "[]", "languages.json: error: language 0: unknown key \"Fontsize\""},
        {"language key of the wrong kind", R"({"Languages": [{"EnglishName": "English", "NativeName": "English",
            "Primary": "9", "Sub": 1, "ISOLanguage": "en"}]})",
         "[]", "[]", "language 0: \"Primary\" must be a whole number"},
        {"no languages", R"({"Languages": []})", "[]", "[]", "\"Languages\" must be a non-empty array"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Write(QStringLiteral("languages.json"), C.LanguagesJson);
        // A file from an earlier build must not survive a failed one.
        Write(QStringLiteral("Language.vdic"), "stale");
        const QString First = Write(QStringLiteral("texts/first.json"), C.First);
        const QString Second = Write(QStringLiteral("texts/second.json"), C.Second);
        // Exactly 1, which tells a reported failure apart from a crash (-1).
        EXPECT_EQ(Make({First, Second}), 1);
        EXPECT_TRUE(Errors.contains(QString::fromUtf8(C.Message))) << Errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Output()));
        EXPECT_FALSE(QFileInfo::exists(Output() + QStringLiteral(".part")));
    }
}

} // namespace
