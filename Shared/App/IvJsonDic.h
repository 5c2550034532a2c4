#pragma once

// The dictionary read from the zipped language file "Language.vdic".

#include "IvDictionary.h"
#include "SysUtils.h"

#include <nlohmann/json.hpp>

// A language file that cannot be opened: no zip archive, no "translation.json" in it, or no
// JSON object in that entry.
class EIvDictionaryError : public Exception
{
public:
    using Exception::Exception;
};

// Decodes the escapes of a language-file text: "##" -> "#", "#C" -> CR, "#L" -> LF, "#T" -> tab;
// any other "#x" and a final "#" stay as they are.
QString DecodeTranslationText(const QString &AText);

// The dictionary over the program's own language file: a zip archive holding "translation.json"
// with the languages and, per source text, one column per language.
class TIvJsonDictionary : public TIvCustomDictionary
{
public:
    using TIvCustomDictionary::TIvCustomDictionary;

protected:
    void DoOpen() override;
    void DoClose() override;
    int GetLanguageCount() const override;
    void GetLanguage(int AIndex, TIvLanguage &ALanguage) const override;
    int GetLocaleCount() const override { return 0; }
    int GetTranslationCount() const override;
    void LanguageChanged() override;
    bool TranslateContextString(const QString &AStr, QObject *AForm, QString &ATranslation,
                                QObject *AComponent) const override;

    void LoadTranslations();

private:
    nlohmann::ordered_json FJsonObject = nlohmann::ordered_json::object();
};
