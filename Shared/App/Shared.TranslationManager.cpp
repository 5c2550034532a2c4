/*
 * Holds one dictionary-backed manager per process and carries each language change of that
 * dictionary through the program. The constructor binds the dictionary's language-changed callback
 * to DictionaryLanguageChanged. That routine refreshes the format settings' month and day names
 * and the grid texts, swaps Qt's own catalogue, sends the application a LanguageChange event, and
 * then notifies the multicast event and the signal. Instance and ReleaseInstance share one static
 * pointer.
 */
#include "Shared.TranslationManager.h"

#include "FormatSettings.h"
#include "GridResourceStrings.h"
#include "IvJsonDic.h"
#include "IvTranslator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>

#include <array>

namespace {

// A function-local static, so it exists from the first call on; after ReleaseInstance empties it,
// the next Instance call builds a fresh manager.
std::shared_ptr<ITranslationManager> &SingleInstance()
{
    static std::shared_ptr<ITranslationManager> Instance;
    return Instance;
}

// English source texts, translated on every language change; each short list has the length of its
// long list, so one loop fills both by index.
const std::array<const char16_t *, 12> ShortMonths = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                      u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
const std::array<const char16_t *, 12> LongMonths = {u"January",   u"February", u"March",    u"April",
                                                     u"May",       u"June",     u"July",     u"August",
                                                     u"September", u"October",  u"November", u"December"};
const std::array<const char16_t *, 7> ShortDays = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
const std::array<const char16_t *, 7> LongDays = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                  u"Thursday", u"Friday", u"Saturday"};

} // namespace

TTranslationManager::TTranslationManager() : TTranslationManager(QLibraryInfo::path(QLibraryInfo::TranslationsPath)) {}

TTranslationManager::TTranslationManager(const QString &AQtTranslationsFolder)
    : FDictionary(std::make_unique<TIvJsonDictionary>(QStringLiteral("Dictionary"))),
      FQtTranslationsFolder(AQtTranslationsFolder)
{
    // Set before the callback is bound, so this initial language never runs
    // DictionaryLanguageChanged.
    FDictionary->SetSubLanguage(0);
    FDictionary->SetLanguage(0);
    FDictionary->OnLanguageChanged = [this](TIvCustomDictionary *ASender) { DictionaryLanguageChanged(ASender); };
    FDialogModule = std::make_unique<TIvTranslator>(FDictionary.get());
    if (QCoreApplication::instance())
        QCoreApplication::installTranslator(FDialogModule.get());
}

TTranslationManager::~TTranslationManager()
{
    // Translators leave the application before they are destroyed, and both go before the
    // dictionary whose pointer FDialogModule holds; the callback is cleared so the dictionary
    // keeps no link back to this half-destroyed manager.
    if (QCoreApplication::instance()) {
        if (FQtTranslator)
            QCoreApplication::removeTranslator(FQtTranslator.get());
        QCoreApplication::removeTranslator(FDialogModule.get());
    }
    FQtTranslator.reset();
    FDialogModule.reset();
    FDictionary->OnLanguageChanged = nullptr;
    FDictionary.reset();
}

std::shared_ptr<ITranslationManager> TTranslationManager::Instance()
{
    auto &Instance = SingleInstance();
    if (!Instance)
        Instance = std::make_shared<TTranslationManager>();
    return Instance;
}

void TTranslationManager::ReleaseInstance()
{
    SingleInstance().reset();
}

TIvCustomDictionary *TTranslationManager::Dictionary() const
{
    return FDictionary.get();
}

bool TTranslationManager::LoadDictionary(const QString &AFileName, int ALocale)
{
    if (!QFileInfo::exists(AFileName))
        return true;
    bool Result = true;
    try {
        FDictionary->Close();
        FDictionary->SetFileName(AFileName);
        FDictionary->Open();
    } catch (const std::exception &) {
        // Only std::exception is caught; the language below is still set after a failed open.
        Result = false;
    }
    // Example: ALocale -1 becomes 0 and, like any id up to 1000, selects language -1; a larger id
    // is mapped through LocaleToLanguage.
    const int Locale = ALocale == -1 ? 0 : ALocale;
    FDictionary->SetLanguage(Locale <= 1000 ? -1 : FDictionary->LocaleToLanguage(Locale));
    return Result;
}

void TTranslationManager::SetLanguageByISO(const QString &AIsoLanguage)
{
    // Without languages nothing is selected, whatever the ISO code.
    if (FDictionary->LanguageCount() > 0)
        FDictionary->SetLanguage(FDictionary->ISOToLanguage(AIsoLanguage));
}

QString TTranslationManager::GetLanguageISO()
{
    return FDictionary->Languages(FDictionary->Language()).ISOLanguage;
}

TMulticastEvent<QObject *> &TTranslationManager::GetOnLanguageChanged()
{
    // Built on first request; until then DictionaryLanguageChanged has nobody to notify there and
    // skips it.
    if (!FOnLanguageChanged)
        FOnLanguageChanged = std::make_unique<TMulticastEvent<QObject *>>();
    return *FOnLanguageChanged;
}

TIvLanguage TTranslationManager::GetLanguage(int AIndex)
{
    return FDictionary->Languages(AIndex);
}

int TTranslationManager::GetLanguageCount()
{
    return FDictionary->LanguageCount();
}

void TTranslationManager::DictionaryLanguageChanged(TIvCustomDictionary *)
{
    // Order matters: Qt's catalogue is swapped before the LanguageChange event, so widgets that
    // re-read their texts get Qt's texts in the new language; the multicast event and the signal
    // come last.
    TFormatSettings &Settings = FormatSettings();
    const auto Tr = [this](const char16_t *AText) { return FDictionary->Translate(QString::fromUtf16(AText)); };
    for (size_t I = 0; I < ShortMonths.size(); ++I) {
        Settings.ShortMonthNames[I] = Tr(ShortMonths[I]);
        Settings.LongMonthNames[I] = Tr(LongMonths[I]);
    }
    for (size_t I = 0; I < ShortDays.size(); ++I) {
        Settings.ShortDayNames[I] = Tr(ShortDays[I]);
        Settings.LongDayNames[I] = Tr(LongDays[I]);
    }
    TranslateResourceStrings();
    LoadQtTranslations();
    // Widgets re-read their texts on LanguageChange; the application passes it to every window.
    if (QCoreApplication *App = QCoreApplication::instance()) {
        QEvent Event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(App, &Event);
    }
    if (FOnLanguageChanged)
        FOnLanguageChanged->Invoke(this);
    emit LanguageChanged();
}

void TTranslationManager::TranslateResourceStrings()
{
    for (int I = 0; I < GridResourceStringCount; ++I) {
        const auto Id = static_cast<TGridResourceString>(I);
        SetGridResourceString(Id, FDictionary->Translate(GridResourceStringSource(Id)));
    }
}

void TTranslationManager::LoadQtTranslations()
{
    if (!QCoreApplication::instance())
        return;
    // The old catalogue is always removed first, so switching to a language without one, or back
    // to the source language, leaves Qt's texts English.
    if (FQtTranslator) {
        QCoreApplication::removeTranslator(FQtTranslator.get());
        FQtTranslator.reset();
    }
    // The source language is English, as Qt's texts are.
    const int Language = FDictionary->Language();
    const QString Iso = FDictionary->Languages(Language).ISOLanguage;
    if (Language <= 0 || Iso.isEmpty())
        return;
    // Example: for the ISO code de, load looks for qt_de.qm and, failing that, qtbase_de.qm; when
    // neither loads, the new translator is dropped and nothing is installed.
    auto Translator = std::make_unique<QTranslator>();
    const QLocale Locale(Iso);
    // "qt" names Qt's modules' catalogues; a system may carry only the base module's.
    if (!Translator->load(Locale, QStringLiteral("qt"), QStringLiteral("_"), FQtTranslationsFolder) &&
        !Translator->load(Locale, QStringLiteral("qtbase"), QStringLiteral("_"), FQtTranslationsFolder))
        return;
    FQtTranslator = std::move(Translator);
    QCoreApplication::installTranslator(FQtTranslator.get());
}
