#pragma once

// The dictionary of translations: languages, the active one, lookup.

#include <QList>
#include <QString>

#include <functional>

class QObject;

// One language of a dictionary file, with the Windows ids that locale lookup matches.
struct TIvLanguage
{
    QString EnglishName;
    QString NativeName;
    int Charset = 0;
    int CodePage = 0;
    int Primary = 0;
    int Sub = 0;
    QString Variant;
    QString AllSubs;
    int DefaultSub = 0;
    int ActiveSub = 0;
    QString ISOLanguage;
    QString ISOAllCountries;
    QString ISODefaultCountry;
    QString FontName;
    int FontSize = 0;
};

enum class TIvMatchKind { mkNone, mkNormal, mkSuper };

struct TIvTranslationItem
{
    QString Source;
    QString Text;
    TIvMatchKind Match = TIvMatchKind::mkNone;
};

// The localisation runtime's dictionary: a file with languages, the active and the fallback
// ("super") language, and a sorted list of translations of the active language. A concrete
// dictionary reads its own file format through the protected overrides. Main thread only.
class TIvCustomDictionary
{
public:
    explicit TIvCustomDictionary(const QString &AName = QString());
    virtual ~TIvCustomDictionary();
    TIvCustomDictionary(const TIvCustomDictionary &) = delete;
    TIvCustomDictionary &operator=(const TIvCustomDictionary &) = delete;

    QString Name() const { return FName; }
    void SetName(const QString &AName) { FName = AName; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &AFileName) { FFileName = AFileName; }
    bool Active() const { return FActive; }

    // Reads the file (raises when it cannot), then selects the current language again.
    void Open();
    void Close();

    int Language() const { return FLanguage; }
    // Any value outside the languages selects none (-1). Every call rebuilds the translations
    // and fires OnLanguageChanged, also when the index stays the same.
    void SetLanguage(int AIndex);
    int SubLanguage() const { return FSubLanguage; }
    void SetSubLanguage(int ASub) { FSubLanguage = ASub; }
    int SuperLanguage() const { return FSuperLanguage; }

    int LanguageCount() const { return GetLanguageCount(); }
    // A copy of the language at AIndex; an empty language for an index without one.
    TIvLanguage Languages(int AIndex) const;
    int LocaleCount() const { return GetLocaleCount(); }
    int TranslationCount() const { return GetTranslationCount(); }

    // Windows locale id (primary id in the low 10 bits, sub id above) to a language index, -1
    // when no language has that primary id.
    int LocaleToLanguage(int ALocale) const;
    // ISO code ("nl", "nl-BE", "nl_NL", any case) to a language index, -1 when none matches.
    int ISOToLanguage(const QString &AIso) const;

    bool TranslateText(const QString &AStr, QString &ATranslation) const
    {
        return TranslateContextString(AStr, nullptr, ATranslation, nullptr);
    }
    // The translation when found, else the text itself.
    QString Translate(const QString &AStr) const;

    const QList<TIvTranslationItem> &Translations() const { return FTranslations; }

    std::function<void(TIvCustomDictionary *Sender)> OnLanguageChanged;

    // The living dictionary of that name (translator components bind by name), or null.
    static TIvCustomDictionary *Find(const QString &AName);
    // The dictionary created last and still alive: the one forms translate through by default.
    static TIvCustomDictionary *Default();

protected:
    virtual void DoOpen() {}
    virtual void DoClose() {}
    virtual int GetLanguageCount() const = 0;
    virtual void GetLanguage(int AIndex, TIvLanguage &ALanguage) const = 0;
    virtual int GetLocaleCount() const { return 0; }
    virtual int GetTranslationCount() const = 0;
    // The runtime's part: works out the fallback language. Overrides call it first.
    virtual void LanguageChanged();
    virtual bool TranslateContextString(const QString &AStr, QObject *AForm, QString &ATranslation,
                                        QObject *AComponent) const;

    void ClearTranslations() { FTranslations.clear(); }
    void AddTranslation(const TIvTranslationItem &AItem) { FTranslations.append(AItem); }
    // Sorted by source text; equal sources keep their file order, so the first one wins.
    void SortTranslations();
    const TIvTranslationItem *FindTranslation(const QString &ASource) const;

private:
    QString FName;
    QString FFileName;
    bool FActive = false;
    int FLanguage = 0;
    int FSubLanguage = 0;
    int FSuperLanguage = -1;
    QList<TIvLanguage> FLanguages;
    QList<TIvTranslationItem> FTranslations;
};
