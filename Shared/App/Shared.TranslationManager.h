#pragma once

// The translation manager: language file, active language, translated texts.

#include "IvDictionary.h"
#include "MethodPointer.h"

#include <QObject>
#include <QString>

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
// On every language change it translates the month and day names of the format settings and
// the grid texts, sends the application a LanguageChange event so widgets re-read their texts,
// and fires its language-changed event. Main thread only.
class TTranslationManager : public ITranslationManager
{
    Q_OBJECT
public:
    TTranslationManager();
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

    std::unique_ptr<TIvJsonDictionary> FDictionary;
    // Stands for the dialog module too: Qt's own dialogs translate through installed translators.
    std::unique_ptr<TIvTranslator> FDialogModule;
    std::unique_ptr<TMulticastEvent<QObject *>> FOnLanguageChanged;
};
