// Feeds a whole "Language.vdic" (a zip archive that should hold "translation.json") to the
// language-file reader as the program opens it.

#include "LanguageFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString FileName = LanguageFileName();
    WriteFile(FileName, TFuzzInput(Data, Size).Bytes());
    ExerciseLanguageFile(FileName);
    return 0;
}
