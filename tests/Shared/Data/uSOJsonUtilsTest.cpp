/*
 * Checks the JSON date-time conversion functions. It writes TDateTime values in the date-time,
 * date and time formats under the no-zone, local-offset and UTC behaviours, in fixed and
 * rule-based time zones. It reads ISO-style texts and "/Date(n)/" texts, including malformed ones,
 * and checks the errors for parts out of range. Other tests cover full object round trips through
 * Serialize and Deserialize, ReadDecimalDigits, counts beyond the calendar, dates before day zero
 * and the second before 1970. Each case sets the process zone with ScopedTimeZone, and tests that
 * change DefaultJsonDateTimeBehavior call ResetSerializeOptions when they finish.
 */
#include "ScopedTimeZone.h"
#include "TestDataClasses.h"
#include "uSO.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Builds a day-count value: whole days from the date plus the time of day as a fraction of a day.
double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return DateUtils::EncodeDate(y, mo, d) + DateUtils::EncodeTime(h, mi, s, ms);
}

double TimeAt(int h, int mi, int s = 0, int ms = 0)
{
    return DateUtils::EncodeTime(h, mi, s, ms);
}

// Converts a day fraction to whole milliseconds (86,400,000 a day), rounding so that comparisons
// are not upset by floating error; 0.5 gives 43,200,000.
qint64 Ms(double v)
{
    return std::llround(v * 86400000.0);
}

// "UTC-2" is the POSIX form of a fixed zone two hours east of UTC; "UTC+5" five hours west.
const char *const Plus2 = "UTC-2";

} // namespace

TEST(JsonDateTime, WritesUnderTheThreeBehaviours)
{
    struct Case
    {
        const char *zone;
        double value;
        JsonUtils::TJsonDateTimeFormat format;
        TJsonDateTimeBehavior behavior;
        const char16_t *expected;
    };
    // The fraction is the millisecond count written without leading zeros: 7 ms prints as ".7", 50
    // ms as ".50" and 500 ms as ".500".
    const double v = At(2020, 5, 13, 14, 30, 5, 7);
    const Case cases[] = {
        {Plus2, v, JsonUtils::dtfDateTime, dtbNoTZ, u"2020-05-13T14:30:05.7"},
        {Plus2, v, JsonUtils::dtfDateTime, dtbNormal, u"2020-05-13T14:30:05.7+02:00"},
        {"UTC", v, JsonUtils::dtfDateTime, dtbNormal, u"2020-05-13T14:30:05.7Z"},
        {"UTC+5", v, JsonUtils::dtfDateTime, dtbNormal, u"2020-05-13T14:30:05.7-05:00"},
        {"UTC-5:30", v, JsonUtils::dtfDateTime, dtbNormal, u"2020-05-13T14:30:05.7+05:30"},
        {Plus2, v, JsonUtils::dtfDateTime, dtbNormalAsUTC, u"2020-05-13T12:30:05.7Z"},
        {Plus2, At(2020, 5, 13), JsonUtils::dtfDate, dtbNormal, u"2020-05-13"},
        {Plus2, At(2020, 5, 13), JsonUtils::dtfDate, dtbNormalAsUTC, u"2020-05-12T22:00:00.0Z"},
        {Plus2, TimeAt(8, 0), JsonUtils::dtfTime, dtbNoTZ, u"08:00:00.0"},
        {Plus2, TimeAt(1, 0), JsonUtils::dtfTime, dtbNormalAsUTC, u"23:00:00.0Z"},
        {"UTC", At(2020, 5, 13, 0, 0, 0, 50), JsonUtils::dtfDateTime, dtbNoTZ, u"2020-05-13T00:00:00.50"},
        {"UTC", At(2020, 5, 13, 0, 0, 0, 500), JsonUtils::dtfDateTime, dtbNoTZ, u"2020-05-13T00:00:00.500"},
        {"UTC", At(33, 1, 2), JsonUtils::dtfDateTime, dtbNoTZ, u"0033-01-02T00:00:00.0"},
        // Summer and winter time of one zone; a time-only value lies on 1899-12-30 and
        // takes the winter offset of the current year's rules.
        {"Europe/Amsterdam", At(2020, 7, 1, 12), JsonUtils::dtfDateTime, dtbNormal, u"2020-07-01T12:00:00.0+02:00"},
        {"Europe/Amsterdam", At(2020, 1, 1, 12), JsonUtils::dtfDateTime, dtbNormal, u"2020-01-01T12:00:00.0+01:00"},
        {"Europe/Amsterdam", TimeAt(8, 0), JsonUtils::dtfTime, dtbNormal, u"08:00:00.0+01:00"},
    };
    for (const Case &c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(QString::fromUtf16(c.expected), JsonUtils::DateTimeToJSON(TDateTime(c.value), c.format, c.behavior))
            << c.zone << " " << QString::fromUtf16(c.expected).toStdString();
    }
}

TEST(JsonDateTime, UseGlobalTakesTheDefaultOption)
{
    ScopedTimeZone zone(Plus2);
    const TDateTime v(At(2020, 5, 13, 14, 30));
    EXPECT_EQ(u"2020-05-13T14:30:00.0+02:00"_s, JsonUtils::DateTimeToJSON(v, JsonUtils::dtfDateTime, dtbUseGlobal));
    // With dtbUseGlobal the default setting decides, so changing it alone drops the offset.
    DefaultJsonDateTimeBehavior = dtbNoTZ;
    EXPECT_EQ(u"2020-05-13T14:30:00.0"_s, JsonUtils::DateTimeToJSON(v, JsonUtils::dtfDateTime, dtbUseGlobal));
    // Restores the default so that later tests do not inherit dtbNoTZ.
    ResetSerializeOptions();
}

TEST(JsonDateTime, ReadsTextsOfEveryForm)
{
    struct Case
    {
        const char *zone;
        const char16_t *text;
        JsonUtils::TJsonDateTimeFormat format;
        double expected;
    };
    const Case cases[] = {
        {Plus2, u"2020-05-13T14:30:05.7", JsonUtils::dtfDateTime, At(2020, 5, 13, 14, 30, 5, 7)},
        {Plus2, u"2020-5-3", JsonUtils::dtfDateTime, At(2020, 5, 3)},
        {Plus2, u"2020-05-13T14:30:05.7+02:00", JsonUtils::dtfDateTime, At(2020, 5, 13, 14, 30, 5, 7)},
        {Plus2, u"2020-05-13T14:30:05.7Z", JsonUtils::dtfDateTime, At(2020, 5, 13, 16, 30, 5, 7)},
        {Plus2, u"2020-05-13T14:30-0100", JsonUtils::dtfDateTime, At(2020, 5, 13, 17, 30)},
        {Plus2, u"14:30", JsonUtils::dtfTime, TimeAt(14, 30)},
        {Plus2, u"14:30", JsonUtils::dtfDateTime, 0},
        {Plus2, u"2020-05-13T14", JsonUtils::dtfDateTime, At(2020, 5, 13)},
        {Plus2, u"2020-05-13 14:30", JsonUtils::dtfDateTime, At(2020, 5, 13)},
        {Plus2, u"-2020-05-13", JsonUtils::dtfDate, At(2020, 5, 13)},
        {Plus2, u"2020/05/13", JsonUtils::dtfDateTime, 0},
        {Plus2, u"", JsonUtils::dtfDateTime, 0},
        {Plus2, u"x", JsonUtils::dtfDateTime, 0},
        {"UTC", u"/Date(0)/", JsonUtils::dtfDateTime, At(1970, 1, 1)},
        {Plus2, u"/Date(0)/", JsonUtils::dtfDateTime, At(1970, 1, 1, 2)},
        {"UTC", u"/Date(86400000+0200)/", JsonUtils::dtfDateTime, At(1970, 1, 2)},
        {"UTC", u"/date(0)/", JsonUtils::dtfDateTime, 0},
        {"UTC", u"/Date(0)/x", JsonUtils::dtfDateTime, 0},
        // A minus right after the parenthesis is the sign of the count.
        {"UTC", u"/Date(-86400000)/", JsonUtils::dtfDateTime, At(1969, 12, 31)},
        // Fraction digits beyond three are skipped and the zone is still read.
        {Plus2, u"2020-05-13T14:30:05.1234Z", JsonUtils::dtfDateTime, At(2020, 5, 13, 16, 30, 5, 123)},
        // A time whose text carries a date keeps its time of day.
        {Plus2, u"2020-05-13T08:00:00.0", JsonUtils::dtfTime, TimeAt(8, 0)},
        {"Europe/Amsterdam", u"1899-12-30T08:00:00.0+01:00", JsonUtils::dtfTime, TimeAt(8, 0)},
        {"Europe/Amsterdam", u"08:00:00.0+01:00", JsonUtils::dtfTime, TimeAt(8, 0)},
    };
    for (const Case &c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(Ms(c.expected), Ms(JsonUtils::JSONToDateTime(QString::fromUtf16(c.text), c.format).Value))
            << c.zone << " " << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(JsonDateTime, PartsOutOfRangeRaise)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *message;
    };
    const Case cases[] = {
        {u"2020-13-01", u"Invalid argument to date encode"},
        {u"2020-02-30", u"Invalid argument to date encode"},
        {u"2020-05-13T24:00", u"Invalid argument to time encode"},
        {u"2020-05-13T10:60", u"Invalid argument to time encode"},
        {u"2020-05-13T10:00+24:00", u"Invalid argument to time encode"},
    };
    // Each part out of range raises EConvertError with the encode message; an offset of 24:00 is
    // rejected as a time.
    for (const Case &c : cases) {
        try {
            JsonUtils::JSONToDateTime(QString::fromUtf16(c.text), JsonUtils::dtfDateTime);
            ADD_FAILURE() << QString::fromUtf16(c.text).toStdString();
        } catch (const EConvertError &e) {
            EXPECT_EQ(QString::fromUtf16(c.message), e.Message());
        }
    }
}

TEST(JsonDateTime, DateFieldsRoundTripInEveryZone)
{
    for (const char *zoneName : {"UTC", Plus2, "UTC+5", "Europe/Amsterdam"}) {
        ScopedTimeZone zone(zoneName);
        // Each behaviour must read back exactly what it wrote, down to the millisecond, whatever
        // the zone.
        for (TJsonDateTimeBehavior behavior : {dtbNormal, dtbNormalAsUTC, dtbNoTZ}) {
            DefaultJsonDateTimeBehavior = behavior;
            TTestAllKinds o;
            o.FDateTime = TDateTime(At(2020, 3, 29, 1, 30, 0, 250));
            o.FDate = TDate(At(2021, 12, 31));
            o.FTime = TTime(TimeAt(0, 30));
            o.FTimes = {TTime(TimeAt(8, 0)), TTime(TimeAt(23, 59, 59, 999))};
            o.FDates = {TDate(At(2020, 2, 29))};
            o.FDateTimes = {TDateTime(At(2020, 7, 1, 12))};
            TTestAllKinds back;
            // Writes the object to a JSON object and reads it into a fresh one, so every date
            // field goes through both directions.
            Deserialize::DoProcessJSon(&back, Serialize::ToJsonObject(&o), false);
            const std::string where = std::string(zoneName) + " behaviour " + std::to_string(behavior);
            EXPECT_EQ(Ms(o.FDateTime.Value), Ms(back.FDateTime.Value)) << where;
            EXPECT_EQ(Ms(o.FDate.Value), Ms(back.FDate.Value)) << where;
            EXPECT_EQ(Ms(o.FTime.Value), Ms(back.FTime.Value)) << where;
            ASSERT_EQ(2, back.FTimes.size()) << where;
            EXPECT_EQ(Ms(o.FTimes[0].Value), Ms(back.FTimes[0].Value)) << where;
            EXPECT_EQ(Ms(o.FTimes[1].Value), Ms(back.FTimes[1].Value)) << where;
            EXPECT_EQ(Ms(o.FDates[0].Value), Ms(back.FDates[0].Value)) << where;
            EXPECT_EQ(Ms(o.FDateTimes[0].Value), Ms(back.FDateTimes[0].Value)) << where;
        }
    }
    ResetSerializeOptions();
}

TEST(JsonDateTime, ReadDecimalDigitsStopsAtItsMaximum)
{
    qint64 v = -1;
    // Returns the index just past the last digit read and stops at the maximum: four digits from 0
    // gives 4 and the value 1234.
    EXPECT_EQ(4, ReadDecimalDigits(u"12345", 0, v, 4));
    EXPECT_EQ(1234, v);
    // With no digit at the start index, the index comes back unchanged and the value is reset to
    // 0.
    EXPECT_EQ(1, ReadDecimalDigits(u"1x", 1, v, 3));
    EXPECT_EQ(0, v);
    EXPECT_EQ(2, ReadDecimalDigits(u"x9", 1, v, 3));
    EXPECT_EQ(9, v);
    // Nineteen digits may exceed 64 bits: the count wraps as unchecked arithmetic does.
    EXPECT_EQ(19, ReadDecimalDigits(u"9999999999999999999", 0, v, 19));
    // 9999999999999999999 exceeds the largest qint64, so the count wraps to a negative value.
    EXPECT_EQ(qint64(9999999999999999999ull), v);
}

// A count far beyond the calendar has no zone rules: the UTC value is kept, on either side
// of UTC.
TEST(JsonDateTime, CountBeyondTheCalendarStaysInUtc)
{
    // 25569 days separate 1899-12-30 from 1970-01-01, so this is the largest millisecond count
    // after 1970, with no zone offset applied.
    const double beyond = 25569.0 + 9223372036854775807.0 / 86400000.0;
    for (const char *zoneName : {"UTC+5", Plus2}) {
        ScopedTimeZone zone(zoneName);
        EXPECT_DOUBLE_EQ(beyond,
                         JsonUtils::JSONToDateTime(u"/Date(9223372036854775807)/"_s, JsonUtils::dtfDateTime).Value)
            << zoneName;
        // The most negative count, mirrored around 1970: 25569 minus the same number of days.
        EXPECT_DOUBLE_EQ(-beyond + 2 * 25569.0,
                         JsonUtils::JSONToDateTime(u"/Date(-9223372036854775807)/"_s, JsonUtils::dtfDateTime).Value)
            << zoneName;
    }
}

// Before 1899-12-30 a day count runs backwards while its time of day still runs forwards
// (-1.25 is 1899-12-29 06:00): times and zone offsets are added on the calendar, not to the
// number.
TEST(JsonDateTime, DatesBeforeDayZeroKeepTheirTimeOfDay)
{
    // Compares calendar fields instead of raw numbers, because before day zero the number and the
    // time of day run in opposite directions.
    const auto Fields = [](double value) {
        const TDateTimeFields f = DateUtils::DecodeDateTime(value);
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", f.Year, f.Month, f.Day, f.Hour, f.Minute,
                                 f.Second, f.MilliSecond)
            .toStdString();
    };
    struct Case
    {
        const char *zone;
        const char16_t *text;
        const char *expected;
    };
    const Case cases[] = {
        {"UTC", u"1800-01-01T06:00:00", "1800-01-01 06:00:00.000"},
        {Plus2, u"1800-01-01T06:00:00.5Z", "1800-01-01 08:00:00.005"},
        {Plus2, u"1800-01-01T06:00:00-01:00", "1800-01-01 09:00:00.000"},
        {Plus2, u"0001-01-01T00:00:00Z", "0001-01-01 02:00:00.000"},
        {Plus2, u"/Date(-62135596800000)/", "0001-01-01 02:00:00.000"},
        {"UTC", u"/Date(-2209168800000)/", "1899-12-29 22:00:00.000"},
        {Plus2, u"1899-12-29T23:00:00Z", "1899-12-30 01:00:00.000"},
        {"UTC+5", u"1899-12-30T02:00:00Z", "1899-12-29 21:00:00.000"},
    };
    for (const Case &c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(c.expected,
                  Fields(JsonUtils::JSONToDateTime(QString::fromUtf16(c.text), JsonUtils::dtfDateTime).Value))
            << c.zone << " " << QString::fromUtf16(c.text).toStdString();
    }

    ScopedTimeZone zone(Plus2);
    // Writing under the UTC behaviour subtracts the two-hour offset on the calendar: 06:00 becomes
    // 04:00Z on the same day.
    const TDateTime early(DateUtils::EncodeDateTime({1800, 1, 1, 6, 0, 0, 0}));
    EXPECT_EQ("1800-01-01T04:00:00.0Z",
              JsonUtils::DateTimeToJSON(early, JsonUtils::dtfDateTime, dtbNormalAsUTC).toStdString());
    EXPECT_EQ("1800-01-01T06:00:00.0+02:00",
              JsonUtils::DateTimeToJSON(early, JsonUtils::dtfDateTime, dtbNormal).toStdString());
}

// The last second before 1970 in UTC is time -1, the value the zone library also returns for a
// failure; in zones east of UTC it is already 1970 on the local calendar.
TEST(JsonDateTime, TheLastSecondBefore1970KeepsItsZone)
{
    ScopedTimeZone zone(Plus2);
    // 01:59:59.320 at +2 is 23:59:59.320 UTC on 1969-12-31, which is 680 ms before 1970, so
    // "/Date(-680)/" must read back as the same local value.
    const TDateTime v(At(1970, 1, 1, 1, 59, 59, 320));
    EXPECT_EQ("1969-12-31T23:59:59.320Z",
              JsonUtils::DateTimeToJSON(v, JsonUtils::dtfDateTime, dtbNormalAsUTC).toStdString());
    EXPECT_EQ("1970-01-01T01:59:59.320+02:00",
              JsonUtils::DateTimeToJSON(v, JsonUtils::dtfDateTime, dtbNormal).toStdString());
    EXPECT_EQ(Ms(v.Value), Ms(JsonUtils::JSONToDateTime(u"/Date(-680)/"_s, JsonUtils::dtfDateTime).Value));
}
