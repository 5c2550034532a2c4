#pragma once

// The translation manager: language file, active language, translated texts.

#include "IvDictionary.h"
#include "MethodPointer.h"

#include <QObject>
#include <QString>
#include <QTranslator>

#include <memory>

class TIvJsonDictionary;
class TIvTranslator;

// A QObject, so widgets connect to its LanguageChanged signal; the multicast event carries
// the same news to handlers bound by object and method.
class ITranslationManager : public QObject
{
    Q_OBJECT
public:
    ~ITranslationManager() override = default;
    // Opens a language file and selects the language of a Windows locale id. A missing file is
    // no error (True, nothing opened); a file that cannot be read gives False.
    virtual bool LoadDictionary(const QString &AFileName, int ALocale) = 0;
    virtual void SetLanguageByISO(const QString &AIsoLanguage) = 0;
    virtual QString GetLanguageISO() = 0;
    // Fired after every language change with the manager as sender.
    virtual TMulticastEvent<QObject *> &GetOnLanguageChanged() = 0;
    virtual TIvLanguage GetLanguage(int AIndex) = 0;
    virtual int GetLanguageCount() = 0;

signals:
    // After every language change, right after the language-changed event.
    void LanguageChanged();
};

// Owns the program's dictionary (named "Dictionary") and the translator that serves it to Qt.
// On every language change it loads Qt's own translations of that language (standard buttons,
// the file picker), translates the month and day names of the format settings and the grid
// texts, sends the application a LanguageChange event so widgets re-read their texts, and fires
// its language-changed event. Main thread only.
class TTranslationManager : public ITranslationManager
{
    Q_OBJECT
public:
    // Qt's translations from Qt's own translations folder.
    TTranslationManager();
    // Qt's translations ("qt_<language>.qm") from AQtTranslationsFolder; a folder without them
    // leaves Qt's texts English.
    explicit TTranslationManager(const QString &AQtTranslationsFolder);
    ~TTranslationManager() override;

    // The process-wide manager, created on first use; the main thread is the only caller.
    static std::shared_ptr<ITranslationManager> Instance();
    // Drops the process-wide manager at shutdown.
    static void ReleaseInstance();

    bool LoadDictionary(const QString &AFileName, int ALocale) override;
    void SetLanguageByISO(const QString &AIsoLanguage) override;
    QString GetLanguageISO() override;
    TMulticastEvent<QObject *> &GetOnLanguageChanged() override;
    TIvLanguage GetLanguage(int AIndex) override;
    int GetLanguageCount() override;

    TIvCustomDictionary *Dictionary() const;

private:
    void DictionaryLanguageChanged(TIvCustomDictionary *ASender);
    void TranslateResourceStrings();
    // Replaces Qt's translations by those of the current language, when there are any.
    void LoadQtTranslations();

    std::unique_ptr<TIvJsonDictionary> FDictionary;
    // Serves the dictionary to tr() and to Qt's own texts that Qt's translations do not cover.
    std::unique_ptr<TIvTranslator> FDialogModule;
    QString FQtTranslationsFolder;
    // Installed after the dictionary's translator, so Qt asks it first: it knows only Qt's own
    // texts, by their context.
    std::unique_ptr<QTranslator> FQtTranslator;
    std::unique_ptr<TMulticastEvent<QObject *>> FOnLanguageChanged;
};
