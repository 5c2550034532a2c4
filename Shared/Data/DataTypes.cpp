/*
 * Implements the value types' conversions: currency from a double, GUID to and from braced text,
 * and the day-count dates, where day 0 is 1899-12-30 and the fraction is the time of day. Dates go
 * through a proleptic Gregorian day count since 1970-01-01 and are shifted by DaysTo1970; times
 * are milliseconds over a day. TVariant's factories set only the kind and the one field that kind
 * uses, leaving the others at zero, which equality relies on.
 */
#include "DataTypes.h"

#include "SysUtils.h"

#include <cmath>

using namespace Qt::StringLiterals;

Currency Currency::FromDouble(double d)
{
    // nearbyint follows the default rounding mode: halves to even.
    return FromRaw(qint64(std::nearbyint(d * 10000.0)));
}

QString TGUID::ToString() const
{
    auto hex = [](quint64 v, int width) { return u"%1"_s.arg(v, width, 16, QLatin1Char('0')).toUpper(); };
    // Each field is zero-padded to its width and upper-cased; the first two bytes of D4 stand
    // before the last dash, the other six after it.
    QString s = u"{"_s + hex(D1, 8) + u'-' + hex(D2, 4) + u'-' + hex(D3, 4) + u'-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            s += u'-';
        s += hex(D4[std::size_t(i)], 2);
    }
    s += u'}';
    return s;
}

TGUID TGUID::FromString(const QString &text)
{
    auto fail = [&]() { return EConvertError(u"'%1' is not a valid GUID value"_s.arg(text)); };
    // Checks the fixed layout of 38 characters: braces at both ends and dashes at 9, 14, 19 and
    // 24.
    if (text.size() != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' ||
        text[19] != u'-' || text[24] != u'-')
        throw fail();
    auto part = [&](int from, int len) {
        bool ok = false;
        const QStringView digits = QStringView(text).mid(from, len);
        // Each character is tested for a hex digit itself, so only 0-9, a-f and A-F pass whatever
        // the number parser would also accept; a non-ASCII digit passes this test but then fails
        // the parse.
        for (QChar c : digits)
            if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
                throw fail();
        const quint64 v = digits.toULongLong(&ok, 16);
        if (!ok)
            throw fail();
        return v;
    };
    TGUID g;
    g.D1 = quint32(part(1, 8));
    g.D2 = quint16(part(10, 4));
    g.D3 = quint16(part(15, 4));
    g.D4[0] = quint8(part(20, 2));
    g.D4[1] = quint8(part(22, 2));
    for (int i = 0; i < 6; ++i)
        g.D4[std::size_t(2 + i)] = quint8(part(25 + 2 * i, 2));
    return g;
}

namespace DateUtils {
namespace {

constexpr qint64 DaysTo1970 = 25569; // 1899-12-30 to 1970-01-01

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 DaysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Counts the year from March, so February and its leap day end the year and the day of year
    // needs no leap test.
    y -= m <= 2;
    // Floors to a 400-year era of 146097 days; the subtraction makes the division round down for
    // negative years.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of year from March: March 1 gives 0, February 1 of the following calendar year gives
    // 337.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// The inverse of DaysFromCivil: splits the count into 400-year eras, then year of era, day of year
// from March, month and day, moving January and February back into the next calendar year.
void CivilFromDays(qint64 z, int &y, int &m, int &d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 yy = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

} // namespace

bool TryEncodeDate(int year, int month, int day, double &result)
{
    // Rejects an impossible day through DaysInMonth: 2000-02-29 passes, 1900-02-29 does not.
    // Example: 1970-01-01 gives 0 + 25569 = 25569.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    result = double(DaysFromCivil(year, unsigned(month), unsigned(day)) + DaysTo1970);
    return true;
}

double EncodeDate(int year, int month, int day)
{
    double result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(u"Invalid argument to date encode"_s);
    return result;
}

double EncodeTime(int hour, int minute, int second, int milliSecond)
{
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || milliSecond < 0 ||
        milliSecond >= 1000)
        throw EConvertError(u"Invalid argument to time encode"_s);
    // 12:00:00.000 gives 43200000 / 86400000 = 0.5; the largest count, 86399999, still fits an
    // int.
    return double(((hour * 60 + minute) * 60 + second) * 1000 + milliSecond) / 86400000.0;
}

TDateTimeFields DecodeDateTime(double value)
{
    // Days are truncated toward zero and the time taken from the absolute fraction, so -1.25 is
    // day -1 (1899-12-29) at 06:00.
    qint64 days = qint64(std::trunc(value));
    qint64 ms = qint64(std::llround(std::fabs(value - std::trunc(value)) * 86400000.0));
    // Rounding to milliseconds can reach a whole day; it is carried to the next day away from
    // zero, so 1.9999999999 decodes as day 2 at 00:00.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += value < 0 ? -1 : 1;
    }
    TDateTimeFields f;
    CivilFromDays(days - DaysTo1970, f.Year, f.Month, f.Day);
    f.Hour = int(ms / 3600000);
    f.Minute = int(ms / 60000 % 60);
    f.Second = int(ms / 1000 % 60);
    f.MilliSecond = int(ms % 1000);
    return f;
}

double EncodeDateTime(const TDateTimeFields &f)
{
    const double date = EncodeDate(f.Year, f.Month, f.Day);
    const double time = EncodeTime(f.Hour, f.Minute, f.Second, f.MilliSecond);
    // Before day 0 the time is subtracted, mirroring DecodeDateTime: day -1 at 06:00 gives -1.25.
    return date < 0 ? date - time : date + time;
}

double TimeOf(double value)
{
    // Going through the fields rounds to the millisecond and drops the sign, so -1.25 gives 0.25.
    const TDateTimeFields f = DecodeDateTime(value);
    return EncodeTime(f.Hour, f.Minute, f.Second, f.MilliSecond);
}

} // namespace DateUtils

TVariant TVariant::Null()
{
    TVariant v;
    v.FType = TVarType::varNull;
    return v;
}

TVariant TVariant::OfInteger(TVarType type, qint64 value)
{
    TVariant v;
    v.FType = type;
    v.FInt = value;
    return v;
}

TVariant TVariant::OfSingle(float value)
{
    TVariant v;
    v.FType = TVarType::varSingle;
    v.FDouble = value;
    return v;
}

TVariant TVariant::Unknown()
{
    TVariant v;
    v.FType = TVarType::varUnknown;
    return v;
}

bool TVariant::IsInteger() const
{
    switch (FType) {
    case TVarType::varShortInt:
    case TVarType::varSmallint:
    case TVarType::varInteger:
    case TVarType::varByte:
    case TVarType::varWord:
    case TVarType::varLongWord:
    case TVarType::varInt64:
    case TVarType::varUInt64:
        return true;
    default:
        return false;
    }
}

bool TVariant::IsFloatLike() const
{
    return FType == TVarType::varSingle || FType == TVarType::varDouble || FType == TVarType::varCurrency ||
           FType == TVarType::varDate;
}

double TVariant::NumberAsDouble() const
{
    if (FType == TVarType::varCurrency)
        return double(FInt) / 10000.0;
    // UInt64 is held in the signed field; reading it back as unsigned keeps values above 2^63, so
    // a stored -1 yields about 1.8e19.
    if (FType == TVarType::varUInt64)
        return double(quint64(FInt));
    if (IsInteger())
        return double(FInt);
    return FDouble;
}

bool operator==(const TVariant &a, const TVariant &b)
{
    // All four fields are compared, so equal numbers of different kinds differ: an integer 1 and a
    // double 1 are not equal.
    return a.FType == b.FType && a.FInt == b.FInt && a.FDouble == b.FDouble && a.FText == b.FText;
}
