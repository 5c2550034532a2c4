/*
 * Fills the month and day names from a QLocale in their standalone forms; English uses the C
 * locale. FormatSettings returns one process-wide instance, which starts as English on its first
 * call and which callers may overwrite through the returned reference.
 */
#include "FormatSettings.h"

#include <QLocale>

TFormatSettings TFormatSettings::English()
{
    return FromLocale(QLocale::c());
}

TFormatSettings TFormatSettings::FromLocale(const QLocale &ALocale)
{
    TFormatSettings S;
    for (int M = 0; M < 12; ++M) {
        // Qt numbers months 1 to 12, so index M holds month M + 1.
        S.ShortMonthNames[M] = ALocale.standaloneMonthName(M + 1, QLocale::ShortFormat);
        S.LongMonthNames[M] = ALocale.standaloneMonthName(M + 1, QLocale::LongFormat);
    }
    // QLocale counts Monday as 1 and Sunday as 7.
    for (int D = 0; D < 7; ++D) {
        // D=0 (Sunday) maps to Qt's 7, and D=1 to 6 are Monday to Saturday as Qt counts them.
        const int QtDay = D == 0 ? 7 : D;
        S.ShortDayNames[D] = ALocale.standaloneDayName(QtDay, QLocale::ShortFormat);
        S.LongDayNames[D] = ALocale.standaloneDayName(QtDay, QLocale::LongFormat);
    }
    return S;
}

TFormatSettings &FormatSettings()
{
    static TFormatSettings Settings = TFormatSettings::English();
    return Settings;
}
