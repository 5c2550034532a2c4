#pragma once

#include "FuzzSupport.h"

#include "IvDictionary.h"
#include "Shared.TranslationManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

// Opens a language file through the translation manager as the program does at start-up, then
// selects every language by index, by locale id and by ISO code and translates every source
// text, some fixed texts and a text through Qt's own translation call.
inline void ExerciseLanguageFile(const QString &AFileName)
{
    TTranslationManager Manager;
    Manager.LoadDictionary(AFileName, 1043);
    TIvCustomDictionary *Dictionary = Manager.Dictionary();
    const int Count = std::min(Manager.GetLanguageCount(), 16);
    for (int I = -1; I <= Count; ++I) {
        const TIvLanguage Language = Manager.GetLanguage(I);
        Dictionary->SetLanguage(I);
        Dictionary->LocaleToLanguage(Language.Primary | Language.Sub << 10);
        Manager.SetLanguageByISO(Language.ISOLanguage);
        Manager.SetLanguageByISO(Language.ISOLanguage + QStringLiteral("-") + Language.ISODefaultCountry);
        Manager.GetLanguageISO();
        const QList<TIvTranslationItem> Items = Dictionary->Translations();
        for (const TIvTranslationItem &Item : Items.mid(0, 64)) {
            QString Translation;
            FuzzCheck(Dictionary->TranslateText(Item.Source, Translation), "a text of the list is not found",
                      Item.Source);
        }
        Dictionary->Translate(QStringLiteral("January"));
        Dictionary->Translate(QString());
        QCoreApplication::translate("Login", "Login");
    }
}

// One file per process, so that parallel fuzzing jobs do not share it.
inline QString LanguageFileName()
{
    static QTemporaryDir Dir;
    return Dir.filePath(QStringLiteral("Language.vdic"));
}

// Both language fuzzers translate through Qt's own call too, which needs the application object.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
    return 0;
}

inline void WriteFile(const QString &AFileName, const QByteArray &AContent)
{
    QFile File(AFileName);
    FuzzCheck(File.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write", AFileName);
    File.write(AContent);
}
