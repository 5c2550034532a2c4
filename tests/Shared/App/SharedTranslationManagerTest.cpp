/*
 * Tests the translation manager. It loads a zipped language dictionary, picks a language by
 * Windows locale id or ISO code, and translates texts with fallback to a parent language or the
 * source. It also decodes '#' escapes and resets everything when a file cannot be read. Changing
 * language must also update the global month names, grid texts, Qt's installed translations and
 * open widgets, and notify the listeners and the signal. Each test writes LanguageJson afresh to a
 * temporary folder, and globals are reset around it.
 */
#include "FormatSettings.h"
#include "GridResourceStrings.h"
#include "IvJsonDic.h"
#include "LanguageFileFixture.h"
#include "Shared.TranslationManager.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Source English, Dutch, Flemish (falls back to Dutch), German.
const char *const LanguageJson = R"({
  "LanguageCount": 4,
  "Languages": [
    {"EnglishName": "English", "NativeName": "English", "Primary": 9, "Sub": 1, "DefaultSub": 1,
     "ISOLanguage": "en", "CodePage": 1252, "FontName": "Tahoma", "FontSize": 8},
    {"EnglishName": "Dutch", "NativeName": "Nederlands", "Primary": 19, "Sub": 1, "DefaultSub": 1,
     "AllSubs": "1,2", "ISOLanguage": "nl", "ISODefaultCountry": "NL", "CodePage": 1252},
    {"EnglishName": "Flemish", "NativeName": "Vlaams", "Primary": 19, "Sub": 2, "DefaultSub": 1,
     "ISOLanguage": "nl-BE"},
    {"EnglishName": "German", "NativeName": "Deutsch", "Primary": 7, "Sub": 1, "DefaultSub": 1,
     "ISOLanguage": "de"}
  ],
  "TranslationCount": 9,
  "Translations": [
    ["January", "januari", "", "Januar"],
    ["Jan", "jan", "", "Jan."],
    ["Save", "Opslaan", "Bewaren", "Speichern"],
    ["Line#Ltwo", "Regel#Leen", "", ""],
    ["Hash ##1", "Nummer ##1"],
    ["Only source", "", "", ""],
    ["Cancel", "Annuleren", "", "Abbrechen"],
    ["Save", "Dubbel", "Dubbel", "Doppelt"],
    ["Tab#Tstop", "Tab#Tstop", "", "Tab#Tstopp#"]
  ]
})";

// Restores English format settings and every grid resource string to its source text. It runs in
// both SetUp and TearDown, so one test's language cannot leak into another.
void ResetGlobals()
{
    FormatSettings() = TFormatSettings::English();
    for (int I = 0; I < GridResourceStringCount; ++I)
        SetGridResourceString(static_cast<TGridResourceString>(I),
                              GridResourceStringSource(static_cast<TGridResourceString>(I)));
}

// Counts the language-changed events it hears and keeps their sender.
struct TLanguageListener
{
    int Changes = 0;
    QObject *Sender = nullptr;
    // Keeps only the last sender; Changes counts every call.
    void Changed(QObject *ASender)
    {
        Sender = ASender;
        ++Changes;
    }
};

class TranslationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ResetGlobals();
        // Every fixture test starts from the same four-language file, written as a zip entry.
        ASSERT_TRUE(WriteZipEntry(LanguageFile(), LanguageJson));
    }
    void TearDown() override { ResetGlobals(); }

    QString LanguageFile() const { return Dir.filePath(QStringLiteral("Language.vdic")); }

    QTemporaryDir Dir;
    // A fresh manager for each test, built with the default constructor.
    TTranslationManager Manager;
};

// A locale id is sub × 1024 + primary. For example, 2067 is 2 × 1024 + 19: sub 2 and primary 19,
// which is Flemish. 3091 is sub 3 with no match, so the first Dutch language is used. Loading
// succeeds even when no language is selected.
TEST_F(TranslationManagerTest, LocaleIdSelectsLanguage)
{
    struct Case
    {
        int Locale;
        int Index;
        const char16_t *Iso;
    };
    const Case Cases[] = {
        {1043, 1, u"nl"},    // Dutch (primary 19, sub 1)
        {2067, 2, u"nl-BE"}, // Flemish (sub 2)
        {3091, 1, u"nl"},    // Dutch sub 3: no exact language, the first Dutch one
        {1031, 3, u"de"},    // German
        {1033, 0, u"en"},    // the source language itself
        {1036, -1, u""},     // French: not in the file
        {1000, -1, u""},     // ids up to 1000 select none
        {-1, -1, u""},       // the switch's "not a number"
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Locale);
        ASSERT_TRUE(Manager.LoadDictionary(LanguageFile(), C.Locale));
        EXPECT_EQ(Manager.Dictionary()->Language(), C.Index);
        EXPECT_EQ(Manager.GetLanguageISO(), QString::fromUtf16(C.Iso));
    }
    EXPECT_EQ(Manager.GetLanguageCount(), 4);
    const TIvLanguage Dutch = Manager.GetLanguage(1);
    EXPECT_EQ(Dutch.NativeName, u"Nederlands");
    EXPECT_EQ(Dutch.AllSubs, u"1,2");
    EXPECT_EQ(Dutch.ISODefaultCountry, u"NL");
    EXPECT_EQ(Manager.GetLanguage(0).FontName, u"Tahoma");
    EXPECT_EQ(Manager.GetLanguage(0).FontSize, 8);
}

TEST_F(TranslationManagerTest, IsoCodeSelectsLanguage)
{
    ASSERT_TRUE(Manager.LoadDictionary(LanguageFile(), 1043));
    struct Case
    {
        const char16_t *Iso;
        int Index;
    };
    // ISO codes match without regard to case ("NL-be" gives 2). A region code falls back to its
    // language ("de-AT" gives German). An underscore form such as "nl_NL" is accepted too.
    const Case Cases[] = {
        {u"de", 3}, {u"NL-be", 2}, {u"nl", 1}, {u"de-AT", 3}, {u"nl_NL", 1}, {u"fr", -1}, {u"", -1},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(QString::fromUtf16(C.Iso).toStdString());
        Manager.SetLanguageByISO(QString::fromUtf16(C.Iso));
        EXPECT_EQ(Manager.Dictionary()->Language(), C.Index);
    }
}

TEST_F(TranslationManagerTest, TranslatesTextsOfTheActiveLanguage)
{
    ASSERT_TRUE(Manager.LoadDictionary(LanguageFile(), 1043));
    struct Case
    {
        const char *Iso;
        const char16_t *Source;
        const char16_t *Expected;
    };
    // Escapes in the table are decoded before matching, so the source "Line#Ltwo" is found as
    // "Line\ntwo". An empty Flemish cell falls back to Dutch. A German cell that is empty, or
    // missing from a short row, gives back the source.
    const Case Cases[] = {
        {"nl", u"Save", u"Opslaan"}, // a duplicate source later in the file does not win
        {"nl", u"January", u"januari"},
        {"nl", u"Line\ntwo", u"Regel\neen"},
        {"nl", u"Hash #1", u"Nummer #1"},
        {"nl", u"Only source", u"Only source"}, // found, but no text in any language
        {"nl", u"Not in the file", u"Not in the file"},
        {"nl-BE", u"Save", u"Bewaren"},
        {"nl-BE", u"January", u"januari"}, // Flemish falls back to Dutch
        {"nl-BE", u"Cancel", u"Annuleren"},
        {"de", u"Hash #1", u"Hash #1"}, // the row ends before the German column
        {"de", u"Cancel", u"Abbrechen"},
        {"de", u"Tab\tstop", u"Tab\tstopp#"},
        {"de", u"Only source", u"Only source"},
    };
    for (const Case &C : Cases) {
        const QString Source = QString::fromUtf16(C.Source);
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(C.Iso), Source).toStdString());
        Manager.SetLanguageByISO(QLatin1String(C.Iso));
        EXPECT_EQ(Manager.Dictionary()->Translate(Source), QString::fromUtf16(C.Expected));
        // Qt's own lookup goes through the installed translator, whatever the context.
        EXPECT_EQ(QCoreApplication::translate("AnyForm", Source.toUtf8().constData()), QString::fromUtf16(C.Expected));
    }
}

// Neither the source language (1033) nor no language (1000) holds any translations, and the
// program's own texts come back as their source text.
TEST_F(TranslationManagerTest, SourceLanguageAndNoLanguageLoadNoTranslations)
{
    for (int Locale : {1033, 1000}) {
        SCOPED_TRACE(Locale);
        ASSERT_TRUE(Manager.LoadDictionary(LanguageFile(), Locale));
        EXPECT_TRUE(Manager.Dictionary()->Translations().isEmpty());
        EXPECT_EQ(Manager.Dictionary()->Translate(QStringLiteral("Save")), u"Save");
        EXPECT_EQ(QCoreApplication::translate("AnyForm", "Save"), u"Save");
    }
}

// "#L", "#C" and "#T" become newline, carriage return and tab, and "##" becomes a single '#'.
// Anything else after '#' is kept as written, as are lower-case letters and a '#' at the end. For
// example, "###L" reads "##" as '#', then "#L" as a newline, giving "#\n".
TEST(DecodeTranslationText, Escapes)
{
    const std::pair<const char16_t *, const char16_t *> Cases[] = {
        {u"one#Ltwo", u"one\ntwo"}, {u"##", u"#"},        {u"a#Cb", u"a\rb"}, {u"a#Tb", u"a\tb"}, {u"###L", u"#\n"},
        {u"#x#l", u"#x#l"},         {u"end#", u"end#"},   {u"#", u"#"},       {u"", u""},         {u"#C#L", u"\r\n"},
        {u"####", u"##"},           {u"plain", u"plain"},
    };
    for (const auto &[In, Out] : Cases)
        EXPECT_EQ(DecodeTranslationText(QString::fromUtf16(In)), QString::fromUtf16(Out))
            << QString::fromUtf16(In).toStdString();
}

// Each case first loads the good file, so the failed load can be seen to drop the selected
// language. The bad load returns false, leaves language -1 and no languages, and Translate gives
// back the source.
TEST_F(TranslationManagerTest, UnreadableFilesFailAndLeaveNoLanguage)
{
    struct Case
    {
        const char *Name;
        QByteArray Content;
        bool Zipped;
        const char *Entry;
    };
    const Case Cases[] = {
        {"not a zip", "plain text, not an archive", false, nullptr},
        {"empty file", "", false, nullptr},
        {"no translation.json", LanguageJson, true, "other.json"},
        {"invalid JSON", "{\"LanguageCount\": 2, ", true, "translation.json"},
        {"JSON array", "[1, 2]", true, "translation.json"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_TRUE(Manager.LoadDictionary(LanguageFile(), 1043));
        ASSERT_EQ(Manager.Dictionary()->Language(), 1);
        const QString Bad = Dir.filePath(QStringLiteral("Bad.vdic"));
        ASSERT_TRUE(C.Zipped ? WriteZipEntry(Bad, C.Content, C.Entry) : WriteRawFile(Bad, C.Content));
        EXPECT_FALSE(Manager.LoadDictionary(Bad, 1043));
        EXPECT_EQ(Manager.Dictionary()->Language(), -1);
        EXPECT_EQ(Manager.GetLanguageCount(), 0);
        EXPECT_EQ(Manager.Dictionary()->Translate(QStringLiteral("Save")), u"Save");
    }
}

// Unlike an unreadable file, a missing file returns true and keeps the Dutch selection, and
// listeners hear nothing.
TEST_F(TranslationManagerTest, MissingFileIsNoErrorAndChangesNothing)
{
    ASSERT_TRUE(Manager.LoadDictionary(LanguageFile(), 1043));
    TLanguageListener Listener;
    Manager.GetOnLanguageChanged().Add({&Listener, &TLanguageListener::Changed});
    EXPECT_TRUE(Manager.LoadDictionary(Dir.filePath(QStringLiteral("Missing.vdic")), 1031));
    EXPECT_EQ(Listener.Changes, 0);
    EXPECT_EQ(Manager.GetLanguageISO(), u"nl");
}

// Month names in the table are translated; others, and the day names, stay English. rsEditCancel
// uses the "Cancel" row. rsDialogCancel's "&Cancel" has no row, so it stays as it is.
TEST_F(TranslationManagerTest, LanguageChangeTranslatesDateNamesGridTextsAndNotifies)
{
    ASSERT_TRUE(Manager.LoadDictionary(LanguageFile(), 1043));
    EXPECT_EQ(FormatSettings().LongMonthNames[0], u"januari");
    EXPECT_EQ(FormatSettings().ShortMonthNames[0], u"jan");

    TLanguageListener Listener;
    Manager.GetOnLanguageChanged().Add({&Listener, &TLanguageListener::Changed});
    Manager.SetLanguageByISO(QStringLiteral("de"));
    EXPECT_EQ(Listener.Changes, 1);
    EXPECT_EQ(Listener.Sender, &Manager);
    EXPECT_EQ(FormatSettings().LongMonthNames[0], u"Januar");
    EXPECT_EQ(FormatSettings().ShortMonthNames[0], u"Jan.");
    EXPECT_EQ(FormatSettings().LongMonthNames[1], u"February"); // no translation: stays English
    EXPECT_EQ(FormatSettings().LongDayNames[0], u"Sunday");
    EXPECT_EQ(FormatSettings().ShortDayNames[6], u"Sat");
    EXPECT_EQ(GridResourceString(TGridResourceString::rsEditCancel), u"Abbrechen");
    EXPECT_EQ(GridResourceString(TGridResourceString::rsDialogCancel), u"&Cancel");
    EXPECT_EQ(GridResourceString(TGridResourceString::rsSummaryNone), u"None");

    // After Remove the listener's count stays at 1, though the language changes again.
    Manager.GetOnLanguageChanged().Remove({&Listener, &TLanguageListener::Changed});
    Manager.SetLanguageByISO(QStringLiteral("nl"));
    EXPECT_EQ(Listener.Changes, 1);
    EXPECT_EQ(GridResourceString(TGridResourceString::rsEditCancel), u"Annuleren");
}

TEST_F(TranslationManagerTest, LanguageChangedIsAlsoASignal)
{
    ASSERT_TRUE(Manager.LoadDictionary(LanguageFile(), 1043));
    // Only a real change emits the signal; loading a missing file emits nothing.
    QSignalSpy Spy(&Manager, &ITranslationManager::LanguageChanged);
    Manager.SetLanguageByISO(QStringLiteral("de"));
    EXPECT_EQ(Spy.count(), 1);
    EXPECT_TRUE(Manager.LoadDictionary(Dir.filePath(QStringLiteral("Missing.vdic")), 1031));
    EXPECT_EQ(Spy.count(), 1);
}

// Qt's own texts (standard buttons, the file picker) follow the language through Qt's
// translations; without them, or for the source language, they stay English.
TEST_F(TranslationManagerTest, QtsOwnTextsFollowTheLanguage)
{
    // A fresh button box is made on each call, so its text follows whatever translator is
    // installed at that moment.
    const auto CloseButtonText = [] {
        QDialogButtonBox Box(QDialogButtonBox::Close);
        return Box.button(QDialogButtonBox::Close)->text();
    };
    const auto LookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };

    ASSERT_TRUE(Manager.LoadDictionary(LanguageFile(), 1043));
    EXPECT_EQ(CloseButtonText(), u"Sluiten");
    EXPECT_EQ(LookIn(), u"Zoeken in:");
    // The program's own texts still come from its dictionary.
    EXPECT_EQ(QCoreApplication::translate("AnyForm", "Save"), u"Opslaan");

    Manager.SetLanguageByISO(QStringLiteral("de"));
    EXPECT_EQ(CloseButtonText(), u"Schließen");
    EXPECT_EQ(LookIn(), u"Suchen in:");

    // The source language and no language both leave Qt's own texts in English.
    for (const int Locale : {1033, 1000}) {
        SCOPED_TRACE(Locale);
        ASSERT_TRUE(Manager.LoadDictionary(LanguageFile(), Locale));
        EXPECT_EQ(CloseButtonText(), u"Close");
        EXPECT_EQ(LookIn(), u"Look in:");
    }
}

TEST_F(TranslationManagerTest, WithoutQtsTranslationsTheProgramGoesOnInItsOwnLanguage)
{
    // The manager is given a folder that nothing in this test creates. Qt's own texts are then
    // expected to stay English, while the program's dictionary still translates.
    TTranslationManager WithoutQt(Dir.filePath(QStringLiteral("no-translations")));
    ASSERT_TRUE(WithoutQt.LoadDictionary(LanguageFile(), 1043));
    EXPECT_EQ(WithoutQt.GetLanguageISO(), u"nl");
    EXPECT_EQ(QCoreApplication::translate("AnyForm", "Save"), u"Opslaan");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), u"Look in:");
}

// No dictionary is loaded here, so selecting by ISO finds nothing: no event is sent and no
// language is set.
TEST(TranslationManager, IsoSelectionWithoutLanguagesDoesNothing)
{
    TTranslationManager Manager;
    TLanguageListener Listener;
    Manager.GetOnLanguageChanged().Add({&Listener, &TLanguageListener::Changed});
    Manager.SetLanguageByISO(QStringLiteral("nl"));
    EXPECT_EQ(Listener.Changes, 0);
    EXPECT_EQ(Manager.Dictionary()->Language(), -1);
    EXPECT_EQ(Manager.GetLanguageISO(), QString());
}

// Reads its text again on every LanguageChange event, as a window that follows the language would.
class RetranslatedLabel : public QLabel
{
public:
    RetranslatedLabel() { Retranslate(); }

protected:
    void changeEvent(QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::LanguageChange)
            Retranslate();
        QLabel::changeEvent(AEvent);
    }

private:
    void Retranslate() { setText(QCoreApplication::translate("RetranslatedLabel", "Save")); }
};

TEST_F(TranslationManagerTest, OpenWindowsReadTheirTextsAgain)
{
    RetranslatedLabel Label;
    Label.show();
    EXPECT_EQ(Label.text(), u"Save");
    ASSERT_TRUE(Manager.LoadDictionary(LanguageFile(), 1043));
    // The change event reaches the label only when events are processed, so each check waits for
    // processEvents.
    QCoreApplication::processEvents();
    EXPECT_EQ(Label.text(), u"Opslaan");
    Manager.SetLanguageByISO(QStringLiteral("de"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Label.text(), u"Speichern");
}

TEST_F(TranslationManagerTest, OddLanguageTablesDoNotBreakTheDictionary)
{
    // Counts read as stored, wrong value kinds read as 0 or empty, odd rows skipped.
    const QByteArray Json = R"({
      "LanguageCount": 2000000000,
      "Languages": [{"Primary": 9, "ISOLanguage": "en"}, 7,
                    {"Primary": "19", "Sub": 1.0, "ISOLanguage": "nl", "FontSize": "x"}],
      "TranslationCount": "12",
      "Translations": [["Save", "-", "Opslaan"], "junk", [], [5, "", "vijf"], {"a": 1}]
    })";
    ASSERT_TRUE(WriteZipEntry(LanguageFile(), Json));
    ASSERT_TRUE(Manager.LoadDictionary(LanguageFile(), 1043));
    EXPECT_EQ(Manager.GetLanguageCount(), 2000000000);
    EXPECT_EQ(Manager.Dictionary()->TranslationCount(), 12);
    EXPECT_EQ(Manager.Dictionary()->Language(), 2);
    EXPECT_EQ(Manager.GetLanguage(1).ISOLanguage, QString());
    EXPECT_EQ(Manager.GetLanguage(2).FontSize, 0);
    EXPECT_EQ(Manager.GetLanguage(5).Primary, 0);
    EXPECT_EQ(Manager.Dictionary()->Translate(QStringLiteral("Save")), u"Opslaan");
    EXPECT_EQ(Manager.Dictionary()->Translate(QStringLiteral("5")), u"vijf");
}

TEST(TranslationManager, InstanceIsOneManagerUntilReleased)
{
    // Instance keeps handing out one manager until it is released. Its dictionary is the one
    // registered under the name "Dictionary".
    const auto First = TTranslationManager::Instance();
    EXPECT_EQ(TTranslationManager::Instance(), First);
    EXPECT_EQ(TIvCustomDictionary::Find(QStringLiteral("Dictionary")),
              static_cast<TTranslationManager *>(First.get())->Dictionary());
    // After a release, Instance builds a new manager; the second release drops that one too.
    TTranslationManager::ReleaseInstance();
    EXPECT_NE(TTranslationManager::Instance().get(), nullptr);
    TTranslationManager::ReleaseInstance();
}

} // namespace
