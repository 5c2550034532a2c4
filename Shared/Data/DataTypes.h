#pragma once

// The value types of data objects (dates, currency, GUID) and our tagged variant.

#include <QString>

#include <QtGlobal>
#include <array>
#include <compare>
#include <cstdint>

// The value types that data objects carry. The three date types share the day-count
// representation (day 0 = 1899-12-30, time of day as the fraction) but stay distinct so
// that text and variant conversions can tell them apart.

struct TDateTime
{
    double Value = 0;
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double v) : Value(v) {}
    friend constexpr auto operator<=>(TDateTime, TDateTime) = default;
};

struct TDate
{
    double Value = 0;
    constexpr TDate() = default;
    constexpr explicit TDate(double v) : Value(v) {}
    friend constexpr auto operator<=>(TDate, TDate) = default;
};

struct TTime
{
    double Value = 0;
    constexpr TTime() = default;
    constexpr explicit TTime(double v) : Value(v) {}
    friend constexpr auto operator<=>(TTime, TTime) = default;
};

// A fixed-point amount with four decimals, held as a count of ten-thousandths.
struct Currency
{
    qint64 Value = 0;
    constexpr Currency() = default;
    static constexpr Currency FromRaw(qint64 raw)
    {
        Currency c;
        c.Value = raw;
        return c;
    }
    // Rounds to the nearest ten-thousandth, halves to even.
    static Currency FromDouble(double d);
    double ToDouble() const { return double(Value) / 10000.0; }
    friend constexpr auto operator<=>(Currency, Currency) = default;
};

struct TGUID
{
    quint32 D1 = 0;
    quint16 D2 = 0;
    quint16 D3 = 0;
    std::array<quint8, 8> D4{};
    friend constexpr bool operator==(const TGUID &, const TGUID &) = default;
    bool IsNull() const { return *this == TGUID(); }
    // Braced, upper-case registry form: {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}.
    QString ToString() const;
    // Accepts only the braced form; anything else raises EConvertError
    // "'<text>' is not a valid GUID value".
    static TGUID FromString(const QString &text);
};

// Calendar fields of a day-count value, the time rounded to the nearest millisecond.
struct TDateTimeFields
{
    int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

namespace DateUtils {
// Raise EConvertError "Invalid argument to date encode" / "... time encode" when out of range.
double EncodeDate(int year, int month, int day);
double EncodeTime(int hour, int minute, int second, int milliSecond);
bool TryEncodeDate(int year, int month, int day, double &result);
TDateTimeFields DecodeDateTime(double value);
double EncodeDateTime(const TDateTimeFields &f);
// The time of day of a value as a fraction of a day (sign of the date ignored).
double TimeOf(double value);
} // namespace DateUtils

// Our stand-in for the platform's tagged Variant: Empty, Null, or a value carrying its kind.
enum class TVarType {
    varEmpty,
    varNull,
    varShortInt,
    varSmallint,
    varInteger,
    varByte,
    varWord,
    varLongWord,
    varInt64,
    varUInt64,
    varSingle,
    varDouble,
    varCurrency,
    varDate,
    varString,
    varBoolean,
    // Any kind the data layer cannot convert (arrays, interfaces, ...).
    varUnknown
};

class TVariant
{
public:
    TVariant() = default;
    TVariant(qint32 v) : FType(TVarType::varInteger), FInt(v) {}
    TVariant(qint64 v) : FType(TVarType::varInt64), FInt(v) {}
    TVariant(double v) : FType(TVarType::varDouble), FDouble(v) {}
    TVariant(Currency v) : FType(TVarType::varCurrency), FInt(v.Value) {}
    TVariant(TDateTime v) : FType(TVarType::varDate), FDouble(v.Value) {}
    TVariant(bool v) : FType(TVarType::varBoolean), FInt(v ? 1 : 0) {}
    TVariant(const QString &v) : FType(TVarType::varString), FText(v) {}
    TVariant(const char16_t *v) : FType(TVarType::varString), FText(QString::fromUtf16(v)) {}

    static TVariant Null();
    // An integer of one of the eight integer kinds.
    static TVariant OfInteger(TVarType type, qint64 value);
    static TVariant OfSingle(float value);
    static TVariant Unknown();

    TVarType VarType() const { return FType; }
    bool IsNull() const { return FType == TVarType::varNull; }
    bool IsEmpty() const { return FType == TVarType::varEmpty; }
    bool IsNullOrEmpty() const { return IsNull() || IsEmpty(); }
    bool IsInteger() const;
    bool IsFloatLike() const; // float, currency or date

    // Raw views; the caller tests the kind first.
    qint64 IntValue() const { return FInt; }
    double DoubleValue() const { return FDouble; }
    const QString &TextValue() const { return FText; }
    bool BoolValue() const { return FInt != 0; }
    Currency CurrencyValue() const { return Currency::FromRaw(FInt); }
    // An integer, float, currency or date kind as a double.
    double NumberAsDouble() const;

    friend bool operator==(const TVariant &a, const TVariant &b);

private:
    TVarType FType = TVarType::varEmpty;
    qint64 FInt = 0;
    double FDouble = 0;
    QString FText;
};
