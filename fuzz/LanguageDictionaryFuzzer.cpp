// Feeds "translation.json" text to the language-file reader: the input is zipped into a
// "Language.vdic" and opened as the program opens its language file.

#include "LanguageFuzzing.h"

#include <zip.h>

namespace {

void WriteLanguageFile(const QString &AFileName, const QByteArray &ATranslation)
{
    QFile::remove(AFileName);
    int Error = 0;
    zip_t *Archive = zip_open(QFile::encodeName(AFileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    FuzzCheck(Archive != nullptr, "cannot create the zip");
    zip_source_t *Source = zip_source_buffer(Archive, ATranslation.constData(), zip_uint64_t(ATranslation.size()), 0);
    FuzzCheck(Source != nullptr && zip_file_add(Archive, "translation.json", Source, ZIP_FL_OVERWRITE) >= 0,
              "cannot add to the zip");
    FuzzCheck(zip_close(Archive) == 0, "cannot write the zip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString FileName = LanguageFileName();
    WriteLanguageFile(FileName, TFuzzInput(Data, Size).Bytes());
    ExerciseLanguageFile(FileName);
    return 0;
}
