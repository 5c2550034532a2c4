#pragma once

// The month and day names that date texts use, translated with the language.

#include <QString>

#include <array>

class QLocale;

// The process's date texts: month and day names, English until a locale or a language sets
// them. Index 0 is January and Sunday. Main thread only.
struct TFormatSettings
{
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames;
    std::array<QString, 7> LongDayNames;

    static TFormatSettings English();
    static TFormatSettings FromLocale(const QLocale &ALocale);
};

// The global format settings.
TFormatSettings &FormatSettings();
