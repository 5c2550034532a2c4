/*
 * Supplies the non-template parts of the nullable type: the fixed error texts it raises, the
 * conversion of variants to each value type, and the locale-based texts that its AsString forms
 * produce. Each conversion first rejects an unknown variant kind, then accepts only the kinds
 * listed for its target, and nothing is parsed from text. Number texts with a digit count use the
 * current locale with group separators, while plain float texts omit them. Currency text is built
 * from the raw integer, so no rounding enters it.
 */
#include "uNullable.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace NullableDetail {

void RaiseNoValue()
{
    throw Exception(u"Invalid operation, VMNullable type has no value."_s);
}

void RaiseNonNullPointer()
{
    throw Exception(u"Cannot assign non-null pointer to nullable type."_s);
}

void RaiseNotSupported(const char16_t *operatorName)
{
    QString text = u"Type of T not supported in operator overloading"_s;
    // The operator name is appended in parentheses, as in "Type of T not supported in operator
    // overloading (BitwiseOr)".
    if (operatorName)
        text += u" ("_s + QString::fromUtf16(operatorName) + u')';
    throw Exception(text);
}

void RaiseMustBeFloat()
{
    throw Exception(u"Type of T must be a float"_s);
}

void RaiseMustBeInteger()
{
    throw Exception(u"Type must be Integer or Int64"_s);
}

static void CheckKnownKind(const TVariant &v)
{
    // This check runs before each kind test, so an unknown kind raises EVariantTypeCastError and
    // never EInvalidCast.
    if (v.VarType() == TVarType::varUnknown)
        throw EVariantTypeCastError();
}

QString VariantToText(const TVariant &v)
{
    CheckKnownKind(v);
    if (v.VarType() != TVarType::varString)
        throw EInvalidCast();
    return v.TextValue();
}

qint64 VariantToInt64(const TVariant &v)
{
    CheckKnownKind(v);
    if (!v.IsInteger())
        throw EInvalidCast();
    return v.IntValue();
}

double VariantToFloat(const TVariant &v)
{
    CheckKnownKind(v);
    if (!v.IsInteger() && !v.IsFloatLike())
        throw EInvalidCast();
    return v.NumberAsDouble();
}

Currency VariantToCurrency(const TVariant &v)
{
    CheckKnownKind(v);
    if (v.VarType() == TVarType::varCurrency)
        return v.CurrencyValue();
    // A signed integer is scaled exactly into the raw four-decimal value, so 5 gives raw 50000. An
    // unsigned 64-bit integer or a float goes through FromDouble instead.
    if (v.IsInteger() && v.VarType() != TVarType::varUInt64)
        return Currency::FromRaw(v.IntValue() * 10000);
    if (v.IsInteger() || v.IsFloatLike())
        return Currency::FromDouble(v.NumberAsDouble());
    throw EInvalidCast();
}

bool VariantToBoolean(const TVariant &v)
{
    CheckKnownKind(v);
    if (v.VarType() != TVarType::varBoolean)
        throw EInvalidCast();
    return v.BoolValue();
}

void VariantToGuid(const TVariant &v)
{
    // Never returns: an unknown kind raises EVariantTypeCastError and any other kind raises
    // EInvalidCast.
    CheckKnownKind(v);
    throw EInvalidCast();
}

// Number texts always carry the thousands separator, as the locale defines it.
static QLocale NumberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

QString FloatText(double v)
{
    // Uses fifteen significant digits and no group separator, so 1234.5 gives 1234.5 with the
    // locale's decimal point.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(v, 'g', 15);
}

QString FloatNumberText(double v, int digits)
{
    // Rounding to ten significant digits through the C-locale text first drops binary noise, so
    // 0.1 + 0.2 becomes 0.3 before the locale formats it. Negative digit counts act as 0.
    const double reduced = QString::number(v, 'g', 10).toDouble();
    if (std::fabs(reduced) >= 1e10)
        return NumberLocale().toString(reduced, 'e', std::max(digits, 0));
    return NumberLocale().toString(reduced, 'f', std::max(digits, 0));
}

QString CurrencyText(Currency v)
{
    // Exact: integer part and up to four decimals, trailing zeros dropped.
    const quint64 magnitude = v.Value < 0 ? quint64(-(v.Value + 1)) + 1 : quint64(v.Value);
    // The magnitude is formed as -(Value+1)+1 in unsigned arithmetic, so the most negative raw
    // value cannot overflow. Raw -12500 gives integer part 1 and fraction 2500, which is trimmed
    // to 25, giving -1.25. Raw 30000 gives 3 with no decimal point.
    QString text = QString::number(magnitude / 10000);
    QString fraction = u"%1"_s.arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLocale().decimalPoint() + fraction;
    return v.Value < 0 ? u'-' + text : text;
}

QString CurrencyNumberText(Currency v, int digits)
{
    return NumberLocale().toString(v.ToDouble(), 'f', std::max(digits, 0));
}

static QDate DateOf(double v)
{
    const TDateTimeFields f = DateUtils::DecodeDateTime(v);
    return QDate(f.Year, f.Month, f.Day);
}

static QTime TimeOfDay(double v)
{
    const TDateTimeFields f = DateUtils::DecodeDateTime(v);
    return QTime(f.Hour, f.Minute, f.Second, f.MilliSecond);
}

QString DateText(double v)
{
    return QLocale().toString(DateOf(v), QLocale::ShortFormat);
}

QString TimeText(double v)
{
    // The locale's long time format without its time-zone name: values carry no zone.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(u"\\s*t+"_s));
    return QLocale().toString(TimeOfDay(v), format.trimmed());
}

QString DateTimeText(double v)
{
    // Midnight shows the date alone.
    const QTime t = TimeOfDay(v);
    if (t == QTime(0, 0))
        return DateText(v);
    return DateText(v) + u' ' + TimeText(v);
}

bool SameDouble(double a, double b)
{
    // The tolerance is 1e-12 of the smaller magnitude but never below 1e-12. So 1e6 and 1e6 + 1e-7
    // count as the same, and so do 0 and 1e-13.
    const double tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= tolerance;
}

} // namespace NullableDetail
