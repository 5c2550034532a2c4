/*
 * Implements the dictionary base. Each instance enters a process-wide list on construction and
 * leaves it on destruction; Find and Default search that list. Open lets the subclass read its
 * file through DoOpen, caches the language records, and selects the current language again.
 * SetLanguage limits the index, runs LanguageChanged, which finds the fallback language and in
 * subclasses reloads the translations, and then fires OnLanguageChanged. Lookups use a binary
 * search that needs FTranslations sorted by SortTranslations.
 */
#include "IvDictionary.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A stored language count beyond any real table is bad input; the cache never loops over it.
constexpr int MaxCachedLanguages = 1024;

QList<TIvCustomDictionary *> &LiveDictionaries()
{
    static QList<TIvCustomDictionary *> List;
    return List;
}

// Only whole numbers match: "1, 12" contains 1 and 12 but not 2.
bool AllSubsContains(const QString &AAllSubs, int ASub)
{
    static const QRegularExpression Digits(QStringLiteral("\\d+"));
    auto It = Digits.globalMatch(AAllSubs);
    while (It.hasNext())
        if (It.next().captured().toInt() == ASub)
            return true;
    return false;
}

// The code is cut at its first hyphen or underscore: "nl-BE" and "nl_BE" both give "nl", and a
// code with neither is returned whole.
QString IsoLanguagePart(const QString &AIso)
{
    const qsizetype Cut = AIso.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    return Cut < 0 ? AIso : AIso.left(Cut);
}

} // namespace

TIvCustomDictionary::TIvCustomDictionary(const QString &AName) : FName(AName)
{
    LiveDictionaries().append(this);
}

TIvCustomDictionary::~TIvCustomDictionary()
{
    LiveDictionaries().removeOne(this);
}

TIvCustomDictionary *TIvCustomDictionary::Find(const QString &AName)
{
    for (TIvCustomDictionary *D : LiveDictionaries())
        if (D->FName.compare(AName, Qt::CaseInsensitive) == 0)
            return D;
    return nullptr;
}

TIvCustomDictionary *TIvCustomDictionary::Default()
{
    // The last entry is the newest live one; a destroyed dictionary has already removed itself and
    // is never returned.
    return LiveDictionaries().isEmpty() ? nullptr : LiveDictionaries().constLast();
}

void TIvCustomDictionary::Open()
{
    // If DoOpen raises, FActive and the cached languages stay as they were.
    DoOpen();
    FActive = true;
    FLanguages.clear();
    const int Count = std::min(GetLanguageCount(), MaxCachedLanguages);
    for (int I = 0; I < Count; ++I) {
        TIvLanguage L;
        GetLanguage(I, L);
        FLanguages.append(L);
    }
    // A stored index past the file's languages falls back to the first language, e.g. 5 with three
    // languages becomes 0; with no languages it becomes -1, and -1 stays -1.
    int Index = FLanguage;
    if (Index >= GetLanguageCount())
        Index = GetLanguageCount() > 0 ? 0 : -1;
    // This always runs, so the translations are rebuilt from the newly read file even when the
    // index is unchanged.
    SetLanguage(Index);
}

void TIvCustomDictionary::Close()
{
    DoClose();
    FActive = false;
    FFileName.clear();
    FLanguages.clear();
    FTranslations.clear();
    // FLanguage is kept, so a later Open tries the same index again.
    FSuperLanguage = -1;
}

void TIvCustomDictionary::SetLanguage(int AIndex)
{
    FLanguage = (AIndex >= 0 && AIndex < GetLanguageCount()) ? AIndex : -1;
    LanguageChanged();
    if (OnLanguageChanged)
        OnLanguageChanged(this);
}

TIvLanguage TIvCustomDictionary::Languages(int AIndex) const
{
    return (AIndex >= 0 && AIndex < FLanguages.size()) ? FLanguages.at(AIndex) : TIvLanguage();
}

int TIvCustomDictionary::LocaleToLanguage(int ALocale) const
{
    // Example: 0x0813 gives Primary 0x13 (19) and Sub 0x813 >> 10 = 2.
    const int Primary = ALocale & 0x3FF;
    const int Sub = (ALocale >> 10) & 0x3F;
    int PrimaryOnly = -1;
    int CoveredSub = -1;
    for (int I = 0; I < FLanguages.size(); ++I) {
        const TIvLanguage &L = FLanguages.at(I);
        if (L.Primary != Primary)
            continue;
        // An exact sub id returns at once. Otherwise the first language that lists the sub in
        // AllSubs beats the first one that only shares the primary id.
        if (L.Sub == Sub)
            return I;
        if (CoveredSub < 0 && AllSubsContains(L.AllSubs, Sub))
            CoveredSub = I;
        if (PrimaryOnly < 0)
            PrimaryOnly = I;
    }
    return CoveredSub >= 0 ? CoveredSub : PrimaryOnly;
}

int TIvCustomDictionary::ISOToLanguage(const QString &AIso) const
{
    const QString Iso = AIso.trimmed();
    if (Iso.isEmpty())
        return -1;
    for (int I = 0; I < FLanguages.size(); ++I)
        if (FLanguages.at(I).ISOLanguage.compare(Iso, Qt::CaseInsensitive) == 0)
            return I;
    // The second pass compares only the parts before - or _, so "nl-BE" matches "nl" or "nl_NL"
    // when no "nl-BE" exists; the first such language in file order wins.
    const QString Part = IsoLanguagePart(Iso);
    for (int I = 0; I < FLanguages.size(); ++I) {
        const QString Own = FLanguages.at(I).ISOLanguage;
        if (!Own.isEmpty() && IsoLanguagePart(Own).compare(Part, Qt::CaseInsensitive) == 0)
            return I;
    }
    return -1;
}

QString TIvCustomDictionary::Translate(const QString &AStr) const
{
    QString Result;
    return TranslateText(AStr, Result) ? Result : AStr;
}

void TIvCustomDictionary::LanguageChanged()
{
    // A regional variant falls back to the main variant of its language (the one whose Sub is
    // its own DefaultSub), e.g. Flemish to Dutch; the source language is never a fallback.
    FSuperLanguage = -1;
    // No active language, or the source language at index 0, gets no fallback.
    if (FLanguage <= 0 || FLanguage >= FLanguages.size())
        return;
    const TIvLanguage &Own = FLanguages.at(FLanguage);
    for (int I = 1; I < FLanguages.size(); ++I) {
        const TIvLanguage &L = FLanguages.at(I);
        if (I != FLanguage && L.Primary == Own.Primary && L.Sub == L.DefaultSub) {
            FSuperLanguage = I;
            return;
        }
    }
}

bool TIvCustomDictionary::TranslateContextString(const QString &AStr, QObject *, QString &ATranslation, QObject *) const
{
    // The base returns the stored text even when it is empty; subclasses that store unmatched rows
    // decide otherwise.
    const TIvTranslationItem *Item = FindTranslation(AStr);
    if (!Item)
        return false;
    ATranslation = Item->Text;
    return true;
}

void TIvCustomDictionary::SortTranslations()
{
    std::stable_sort(FTranslations.begin(), FTranslations.end(),
                     [](const TIvTranslationItem &A, const TIvTranslationItem &B) { return A.Source < B.Source; });
}

const TIvTranslationItem *TIvCustomDictionary::FindTranslation(const QString &ASource) const
{
    // lower_bound finds the first item whose source is not less than ASource, which after stable
    // sorting is the first file entry with that source. The search can miss unless
    // SortTranslations has run since the last AddTranslation.
    auto It = std::lower_bound(FTranslations.cbegin(), FTranslations.cend(), ASource,
                               [](const TIvTranslationItem &A, const QString &S) { return A.Source < S; });
    return (It != FTranslations.cend() && It->Source == ASource) ? &*It : nullptr;
}
