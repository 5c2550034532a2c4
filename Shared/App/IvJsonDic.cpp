/*
 * Reads a dictionary from a zip archive that holds translation.json and maps that JSON onto the
 * dictionary base. DoOpen loads and parses the entry into FJsonObject; a missing file leaves an
 * empty object, so the dictionary opens with no languages. Counts and language records are read
 * with lenient helpers that turn missing or mistyped values into 0 or empty. On every language
 * change the base fallback search runs, then LoadTranslations builds one item per row of
 * "Translations" from column 0, the active column and the fallback column, and sorts them for
 * lookup. Texts are unescaped by DecodeTranslationText.
 */
#include "IvJsonDic.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <limits>
#include <memory>

namespace {

using TJson = nlohmann::ordered_json;

// Far above any real language file; a bigger entry is refused rather than read into memory.
constexpr qint64 MaxTranslationBytes = 64 * 1024 * 1024;

const char TranslationEntry[] = "translation.json";

QString ZipErrorText(int ACode)
{
    zip_error_t Error;
    // libzip turns an open error code into text through an error object, which must be finished
    // afterwards to free it.
    zip_error_init_with_code(&Error, ACode);
    const QString Text = QString::fromUtf8(zip_error_strerror(&Error));
    zip_error_fini(&Error);
    return Text;
}

QByteArray ReadTranslationEntry(const QString &AFileName)
{
    int ErrorCode = 0;
    // zip_discard closes the archive without writing, and the unique_ptr runs it on every throw
    // below.
    std::unique_ptr<zip_t, decltype(&zip_discard)> Archive(
        zip_open(QFile::encodeName(AFileName).constData(), ZIP_RDONLY, &ErrorCode), &zip_discard);
    if (!Archive)
        throw EIvDictionaryError(
            QStringLiteral("Cannot open language file \"%1\": %2").arg(AFileName, ZipErrorText(ErrorCode)));
    // The name is matched case-insensitively, so "Translation.JSON" also matches.
    const zip_int64_t Index = zip_name_locate(Archive.get(), TranslationEntry, ZIP_FL_NOCASE);
    if (Index < 0)
        throw EIvDictionaryError(QStringLiteral("Language file \"%1\" holds no \"translation.json\"").arg(AFileName));
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> Entry(zip_fopen_index(Archive.get(), Index, 0), &zip_fclose);
    if (!Entry)
        throw EIvDictionaryError(QStringLiteral("Cannot read \"translation.json\" of \"%1\": %2")
                                     .arg(AFileName, QString::fromUtf8(zip_strerror(Archive.get()))));
    QByteArray Content;
    // The entry is read in 64 KiB chunks; the size limit is checked before each append, so no more
    // than MaxTranslationBytes is ever held.
    char Buffer[65536];
    for (;;) {
        const zip_int64_t Read = zip_fread(Entry.get(), Buffer, sizeof Buffer);
        if (Read < 0)
            throw EIvDictionaryError(QStringLiteral("Cannot read \"translation.json\" of \"%1\": %2")
                                         .arg(AFileName, QString::fromUtf8(zip_file_strerror(Entry.get()))));
        // A read of 0 bytes marks the end of the entry.
        if (Read == 0)
            break;
        if (Content.size() + Read > MaxTranslationBytes)
            throw EIvDictionaryError(QStringLiteral("\"translation.json\" of \"%1\" is too large").arg(AFileName));
        Content.append(Buffer, static_cast<qsizetype>(Read));
    }
    return Content;
}

// The JSON reader's rules: a missing key or a value of another kind reads as 0 or empty.
int JsonInt(const TJson &AObject, const char *AKey)
{
    if (!AObject.is_object())
        return 0;
    const auto It = AObject.find(AKey);
    if (It == AObject.end())
        return 0;
    if (It->is_number_integer() || It->is_number_unsigned() || It->is_number_float()) {
        // Floats are truncated toward zero and out-of-range numbers are clamped: 3.9 gives 3, and
        // 1e12 gives INT_MAX.
        const double V = It->get<double>();
        if (V >= std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (V <= std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return static_cast<int>(V);
    }
    if (It->is_string())
        return QString::fromStdString(It->get<std::string>()).trimmed().toInt();
    return 0;
}

QString JsonText(const TJson &AValue)
{
    if (AValue.is_string())
        return QString::fromStdString(AValue.get_ref<const std::string &>());
    // Numbers keep their JSON spelling, e.g. 12 gives "12"; null, booleans, arrays and objects
    // give an empty string.
    if (AValue.is_number())
        return QString::fromStdString(AValue.dump());
    return QString();
}

QString JsonText(const TJson &AObject, const char *AKey)
{
    if (!AObject.is_object())
        return QString();
    const auto It = AObject.find(AKey);
    return It == AObject.end() ? QString() : JsonText(*It);
}

// Element AIndex of a row, decoded; a row too short for the index has no text there.
QString RowText(const TJson &ARow, int AIndex)
{
    // A negative index, such as SuperLanguage's -1 when there is no fallback, gives an empty text.
    if (AIndex < 0 || static_cast<size_t>(AIndex) >= ARow.size())
        return QString();
    return DecodeTranslationText(JsonText(ARow[static_cast<size_t>(AIndex)]));
}

} // namespace

QString DecodeTranslationText(const QString &AText)
{
    // Escapes: ## is #, #C is a carriage return, #L a line feed and #T a tab. "A#LB##" gives "A",
    // a newline, then "B#". A # that ends the text is kept.
    if (!AText.contains(u'#'))
        return AText;
    QString Result;
    Result.reserve(AText.size());
    for (qsizetype I = 0; I < AText.size(); ++I) {
        const QChar C = AText.at(I);
        if (C != u'#' || I + 1 >= AText.size()) {
            Result.append(C);
            continue;
        }
        switch (AText.at(I + 1).unicode()) {
        case u'#':
            Result.append(u'#');
            break;
        case u'C':
            Result.append(u'\r');
            break;
        case u'L':
            Result.append(u'\n');
            break;
        case u'T':
            Result.append(u'\t');
            break;
        default:
            // An unknown pair such as "#x" is copied as both characters, and the index still skips
            // the second one so it is not read again as the start of an escape.
            Result.append(C).append(AText.at(I + 1));
            break;
        }
        ++I;
    }
    return Result;
}

void TIvJsonDictionary::DoOpen()
{
    // The object is reset first, so a failed read below leaves it empty rather than holding the
    // previous file's content.
    FJsonObject = TJson::object();
    // A missing file is not an error; the dictionary opens with no languages.
    if (!QFileInfo::exists(FileName()))
        return;
    const QByteArray Content = ReadTranslationEntry(FileName());
    TJson Parsed;
    try {
        // parse throws on malformed JSON; that exception is turned into EIvDictionaryError so that
        // callers catch a single type.
        Parsed = TJson::parse(Content.cbegin(), Content.cend());
    } catch (const nlohmann::json::exception &E) {
        throw EIvDictionaryError(QStringLiteral("\"translation.json\" of \"%1\" is no valid JSON: %2")
                                     .arg(FileName(), QString::fromUtf8(E.what())));
    }
    if (!Parsed.is_object())
        throw EIvDictionaryError(QStringLiteral("\"translation.json\" of \"%1\" holds no JSON object").arg(FileName()));
    FJsonObject = std::move(Parsed);
}

void TIvJsonDictionary::DoClose()
{
    FJsonObject = TJson::object();
}

int TIvJsonDictionary::GetLanguageCount() const
{
    // A negative or missing count reads as 0.
    return std::max(0, JsonInt(FJsonObject, "LanguageCount"));
}

void TIvJsonDictionary::GetLanguage(int AIndex, TIvLanguage &ALanguage) const
{
    const auto It = FJsonObject.find("Languages");
    // When the Languages array is missing or too short, ALanguage is left as passed, so Open
    // stores a default record.
    if (It == FJsonObject.end() || !It->is_array() || AIndex < 0 || static_cast<size_t>(AIndex) >= It->size())
        return;
    const TJson &L = (*It)[static_cast<size_t>(AIndex)];
    ALanguage.EnglishName = JsonText(L, "EnglishName");
    ALanguage.NativeName = JsonText(L, "NativeName");
    ALanguage.Charset = JsonInt(L, "Charset");
    ALanguage.CodePage = JsonInt(L, "CodePage");
    ALanguage.Primary = JsonInt(L, "Primary");
    ALanguage.Sub = JsonInt(L, "Sub");
    ALanguage.Variant = JsonText(L, "Variant");
    ALanguage.AllSubs = JsonText(L, "AllSubs");
    ALanguage.DefaultSub = JsonInt(L, "DefaultSub");
    ALanguage.ActiveSub = JsonInt(L, "ActiveSub");
    ALanguage.ISOLanguage = JsonText(L, "ISOLanguage");
    ALanguage.ISOAllCountries = JsonText(L, "ISOAllCountries");
    ALanguage.ISODefaultCountry = JsonText(L, "ISODefaultCountry");
    ALanguage.FontName = JsonText(L, "FontName");
    ALanguage.FontSize = JsonInt(L, "FontSize");
}

int TIvJsonDictionary::GetTranslationCount() const
{
    return JsonInt(FJsonObject, "TranslationCount");
}

void TIvJsonDictionary::LanguageChanged()
{
    TIvCustomDictionary::LanguageChanged();
    LoadTranslations();
}

void TIvJsonDictionary::LoadTranslations()
{
    // Without a file name the current items are kept untouched.
    if (FileName().isEmpty())
        return;
    ClearTranslations();
    const int Active = Language();
    const auto Rows = FJsonObject.find("Translations");
    // Index 0 is the source column, so for language 0 or -1 the list stays empty; every lookup
    // then fails and Translate returns the text itself.
    if (Active > 0 && Rows != FJsonObject.end() && Rows->is_array()) {
        const int Super = SuperLanguage();
        for (const TJson &Row : *Rows) {
            if (!Row.is_array() || Row.empty())
                continue;
            TIvTranslationItem Item;
            // Example: for the row ["Cancel","Annuleren",""] with active language 2 and fallback
            // 1, column 2 is empty, so "Annuleren" is stored as mkSuper.
            Item.Source = RowText(Row, 0);
            const QString Current = RowText(Row, Active);
            const QString SuperText = RowText(Row, Super);
            if (!Current.isEmpty()) {
                Item.Text = Current;
                Item.Match = TIvMatchKind::mkNormal;
            } else if (!SuperText.isEmpty()) {
                Item.Text = SuperText;
                Item.Match = TIvMatchKind::mkSuper;
            }
            // A row with neither text is still added, as mkNone, so the lookup finds it and
            // returns the source unchanged.
            AddTranslation(Item);
        }
    }
    // The list is sorted even when it is empty, so FindTranslation's precondition always holds
    // after a reload.
    SortTranslations();
}

bool TIvJsonDictionary::TranslateContextString(const QString &AStr, QObject *, QString &ATranslation, QObject *) const
{
    const TIvTranslationItem *Item = FindTranslation(AStr);
    if (!Item)
        return false;
    // An entry without a text of the active or the fallback language leaves the text as it is,
    // never blank.
    ATranslation = (Item->Match == TIvMatchKind::mkNone || Item->Text.isEmpty()) ? AStr : Item->Text;
    return true;
}
