// Feeds any text to the date-time text reader in its three formats, writes every value read in
// the three zone behaviours and reads that text back. In a zone with a fixed offset that is no
// whole hour, a value of the years 1 to 9999 must come back to the millisecond.

#include "FuzzSupport.h"

#include "uSO.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

constexpr double MsPerDay = 86400000.0;
// 0001-01-01 and 9999-12-31 as day counts.
constexpr double FirstDay = -693593.0;
constexpr double LastDay = 2958465.0;

// As a field of that format writes it: dates as whole days, times as the fraction alone.
double FieldValue(double AValue, JsonUtils::TJsonDateTimeFormat AFormat)
{
    if (AFormat == JsonUtils::dtfDate)
        return std::trunc(AValue);
    if (AFormat == JsonUtils::dtfTime)
        return AValue - std::trunc(AValue);
    return AValue;
}

void WriteAndReadBack(double AValue, JsonUtils::TJsonDateTimeFormat AFormat)
{
    const double Value = FieldValue(AValue, AFormat);
    // A day away from the ends, so that no zone offset leaves the calendar.
    const bool InRange = Value > FirstDay + 1 && Value < LastDay - 1;
    for (const TJsonDateTimeBehavior Behavior : {dtbNormal, dtbNormalAsUTC, dtbNoTZ}) {
        const QString Text = JsonUtils::DateTimeToJSON(TDateTime(Value), AFormat, Behavior);
        double Back = 0;
        try {
            Back = JsonUtils::JSONToDateTime(Text, AFormat).Value;
        } catch (const EConvertError &) {
            FuzzCheck(!InRange, "written text does not read back", Text);
            continue;
        }
        // A time written in UTC may come back on the day before or after.
        if (AFormat == JsonUtils::dtfTime)
            Back = DateUtils::TimeOf(Back);
        const double Expected = AFormat == JsonUtils::dtfTime ? DateUtils::TimeOf(Value) : Value;
        if (InRange)
            FuzzCheck(std::fabs(Back - Expected) * MsPerDay <= 1.0, "value changes on a round trip",
                      QStringLiteral("%1 -> %2 -> %3").arg(Value, 0, 'g', 17).arg(Text).arg(Back, 0, 'g', 17));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString Text = QString::fromUtf8(TFuzzInput(Data, Size).Bytes());
    for (const auto Format : {JsonUtils::dtfDateTime, JsonUtils::dtfDate, JsonUtils::dtfTime}) {
        double Value = 0;
        try {
            Value = JsonUtils::JSONToDateTime(Text, Format).Value;
        } catch (const EConvertError &) {
            continue;
        }
        WriteAndReadBack(Value, Format);
    }
    return 0;
}
