// Builds the program's language file: a zip archive holding "translation.json" with the
// languages and one row per source text, made from the sources kept in the repository.
//
//   MakeLanguageFile <languages.json> <output> <texts.json>...
//
// languages.json: {"Languages": [ {language object}, ... ]}, the source language first.
// texts.json: [ ["source text", "text in language 1", ...], ... ], one row per text, a text
// for every language (an empty text: not translated). Texts are written as the program shows
// them; the escapes of the file format ("#L" for a line feed and so on) are added here.
// Any fault ends the program with a message naming the file and the entry, and no output.

#include <nlohmann/json.hpp>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using TJson = nlohmann::ordered_json;

class EBuildError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

std::string Quoted(const std::string &AText)
{
    return TJson(AText).dump();
}

std::string ReadFile(const std::string &APath)
{
    std::ifstream In(APath, std::ios::binary);
    if (!In)
        throw EBuildError(APath + ": error: cannot read the file");
    std::ostringstream Content;
    Content << In.rdbuf();
    return Content.str();
}

TJson ParseFile(const std::string &APath)
{
    const std::string Text = ReadFile(APath);
    try {
        return TJson::parse(Text);
    } catch (const nlohmann::json::parse_error &E) {
        // The parser counts bytes; people count lines.
        const size_t End = std::min<size_t>(E.byte == 0 ? 0 : E.byte - 1, Text.size());
        int Line = 1;
        size_t LineStart = 0;
        for (size_t I = 0; I < End; ++I) {
            if (Text[I] == '\n') {
                ++Line;
                LineStart = I + 1;
            }
        }
        // The parser's own text repeats the position after its exception id; keep what follows.
        std::string Reason = E.what();
        const size_t Column = Reason.find(", column ");
        const size_t Colon = Column == std::string::npos ? Column : Reason.find(": ", Column);
        if (Colon != std::string::npos)
            Reason.erase(0, Colon + 2);
        throw EBuildError(APath + ":" + std::to_string(Line) + ":" + std::to_string(End - LineStart + 1) +
                          ": error: not valid JSON: " + Reason);
    }
}

// The keys of a language object and whether each holds a number (else a text).
const std::map<std::string, bool> LanguageKeys = {
    {"EnglishName", false},       {"NativeName", false},  {"Charset", true},
    {"CodePage", true},           {"Primary", true},      {"Sub", true},
    {"Variant", false},           {"AllSubs", false},     {"DefaultSub", true},
    {"ActiveSub", true},          {"ISOLanguage", false}, {"ISOAllCountries", false},
    {"ISODefaultCountry", false}, {"FontName", false},    {"FontSize", true}};

const char *const RequiredLanguageKeys[] = {"EnglishName", "NativeName", "Primary", "Sub", "ISOLanguage"};

TJson ReadLanguages(const std::string &APath)
{
    const TJson Root = ParseFile(APath);
    if (!Root.is_object() || Root.size() != 1 || !Root.contains("Languages"))
        throw EBuildError(APath + ": error: expected an object with the one key \"Languages\"");
    const TJson &Languages = Root["Languages"];
    if (!Languages.is_array() || Languages.empty())
        throw EBuildError(APath + ": error: \"Languages\" must be a non-empty array");
    for (size_t I = 0; I < Languages.size(); ++I) {
        const TJson &L = Languages[I];
        const std::string Where = APath + ": error: language " + std::to_string(I);
        if (!L.is_object())
            throw EBuildError(Where + " is not an object");
        for (const auto &[Key, Value] : L.items()) {
            const auto Known = LanguageKeys.find(Key);
            if (Known == LanguageKeys.end())
                throw EBuildError(Where + ": unknown key " + Quoted(Key));
            if (Known->second ? !Value.is_number_integer() : !Value.is_string())
                throw EBuildError(Where + ": " + Quoted(Key) + " must be " +
                                  (Known->second ? "a whole number" : "a text"));
        }
        for (const char *Key : RequiredLanguageKeys)
            if (!L.contains(Key))
                throw EBuildError(Where + ": the key " + Quoted(Key) + " is missing");
    }
    return Languages;
}

// The escapes the reader decodes: "#" itself, carriage return, line feed and tab.
std::string EncodeText(const std::string &AText)
{
    std::string Result;
    Result.reserve(AText.size());
    for (const char C : AText) {
        switch (C) {
        case '#':
            Result += "##";
            break;
        case '\r':
            Result += "#C";
            break;
        case '\n':
            Result += "#L";
            break;
        case '\t':
            Result += "#T";
            break;
        default:
            Result += C;
        }
    }
    return Result;
}

// Appends the rows of one texts file; a source text may appear once in all files together.
void ReadTexts(const std::string &APath, const TJson &ALanguages, std::map<std::string, std::string> &ASeen,
               TJson &ARows)
{
    const TJson Root = ParseFile(APath);
    if (!Root.is_array())
        throw EBuildError(APath + ": error: expected an array of entries [\"source text\", \"translation\", ...]");
    const size_t Count = ALanguages.size();
    for (size_t I = 0; I < Root.size(); ++I) {
        const TJson &Row = Root[I];
        std::string Where = APath + ": error: entry " + std::to_string(I + 1);
        if (!Row.is_array() || Row.empty() || !Row[0].is_string())
            throw EBuildError(Where + " is not an array that starts with its source text");
        const std::string Source = Row[0].get<std::string>();
        Where += " (" + Quoted(Source) + ")";
        if (Source.empty())
            throw EBuildError(Where + ": the source text is empty");
        if (Row.size() != Count) {
            std::string Names;
            for (const TJson &L : ALanguages)
                Names += (Names.empty() ? "" : ", ") + L["EnglishName"].get<std::string>();
            throw EBuildError(Where + " has " + std::to_string(Row.size()) + (Row.size() == 1 ? " text" : " texts") +
                              "; every entry needs one per language (" + Names +
                              "), an empty text where there is no translation");
        }
        TJson Encoded = TJson::array();
        for (size_t K = 0; K < Row.size(); ++K) {
            if (!Row[K].is_string())
                throw EBuildError(Where + ": text " + std::to_string(K) + " is not a text");
            Encoded.push_back(EncodeText(Row[K].get<std::string>()));
        }
        const auto [Earlier, Inserted] = ASeen.emplace(Source, APath);
        if (!Inserted)
            throw EBuildError(Where + " is already in " + Earlier->second + "; keep one entry per text");
        ARows.push_back(std::move(Encoded));
    }
}

void WriteArchive(const std::string &APath, const std::string &AContent)
{
    int Error = 0;
    zip_t *Archive = zip_open(APath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    if (!Archive) {
        zip_error_t E;
        zip_error_init_with_code(&E, Error);
        const std::string Text = zip_error_strerror(&E);
        zip_error_fini(&E);
        throw EBuildError(APath + ": error: cannot create the archive: " + Text);
    }
    // The buffer stays alive until zip_close, which reads it.
    zip_source_t *Source = zip_source_buffer(Archive, AContent.data(), AContent.size(), 0);
    zip_int64_t Index =
        Source ? zip_file_add(Archive, "translation.json", Source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (Index < 0) {
        const std::string Text = zip_strerror(Archive);
        zip_source_free(Source);
        zip_discard(Archive);
        throw EBuildError(APath + ": error: cannot add translation.json: " + Text);
    }
    // A fixed time stamp keeps the archive the same for the same sources.
    zip_file_set_mtime(Archive, static_cast<zip_uint64_t>(Index), 315532800, 0);
    if (zip_close(Archive) != 0) {
        const std::string Text = zip_strerror(Archive);
        zip_discard(Archive);
        throw EBuildError(APath + ": error: cannot write the archive: " + Text);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::cerr << "usage: " << argv[0] << " <languages.json> <output> <texts.json>...\n";
        return 2;
    }
    const std::string Output = argv[2];
    const std::string Partial = Output + ".part";
    try {
        TJson Languages = ReadLanguages(argv[1]);
        TJson Rows = TJson::array();
        std::map<std::string, std::string> Seen;
        for (int I = 3; I < argc; ++I)
            ReadTexts(argv[I], Languages, Seen, Rows);

        TJson Root = TJson::object();
        Root["LanguageCount"] = Languages.size();
        Root["Languages"] = std::move(Languages);
        Root["TranslationCount"] = Rows.size();
        Root["Translations"] = std::move(Rows);
        std::remove(Partial.c_str());
        WriteArchive(Partial, Root.dump(1));
        if (std::rename(Partial.c_str(), Output.c_str()) != 0)
            throw EBuildError(Output + ": error: cannot replace the file");
    } catch (const std::exception &E) {
        std::remove(Partial.c_str());
        std::remove(Output.c_str());
        std::cerr << E.what() << '\n';
        return 1;
    }
    return 0;
}
