/*
 * Builds a text from a format string of %-directives and an array of typed arguments. Format scans
 * the string once, copying plain characters as they are. It parses each directive into an optional
 * argument index, left alignment, width, precision and a type letter, then takes the next argument
 * and converts it with IntegerArg, FloatArg or TextArg. A helper that finds the wrong kind of
 * argument gives no value, and Fitting then throws EConvertError quoting the whole format. The "*"
 * width, the "*" precision and the directive all consume from one argument cursor, and an index
 * prefix moves that cursor.
 */
#include "SysUtils.Format.h"

#include <optional>

namespace {

// Explicit and "*" widths and precisions beyond this are refused rather than allocated.
constexpr qint64 MaxFieldSize = 100000;

EConvertError InvalidFormat(const QString &AFormat)
{
    return EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(AFormat));
}

// The argument's value when it is of a kind the directive accepts.
template <class T> T Fitting(const std::optional<T> &AValue, const QString &AFormat)
{
    if (!AValue)
        throw InvalidFormat(AFormat);
    return *AValue;
}

template <class T> const T *ValueOf(const TVarRec &AArg)
{
    return std::get_if<T>(&AArg.Value());
}

// The integer of an integer argument; `Unsigned` is its bit pattern in the argument's own width.
struct TIntegerArg
{
    qint64 Signed;
    quint64 Unsigned;
};

// Unsigned keeps the bit pattern in the argument's own width: an Integer -1 gives 4294967295
// (0xFFFFFFFF), while an Int64 -1 gives 0xFFFFFFFFFFFFFFFF.
std::optional<TIntegerArg> IntegerArg(const TVarRec &AArg)
{
    // The VType tag and the stored value must agree; if they do not, the result is no value and so
    // a format error.
    if (AArg.VType == vtInteger)
        if (const qint32 *v = ValueOf<qint32>(AArg))
            return TIntegerArg{*v, quint32(*v)};
    if (AArg.VType == vtInt64)
        if (const qint64 *v = ValueOf<qint64>(AArg))
            return TIntegerArg{*v, quint64(*v)};
    return std::nullopt;
}

std::optional<double> FloatArg(const TVarRec &AArg)
{
    if (AArg.VType == vtExtended)
        if (const long double *v = ValueOf<long double>(AArg))
            return double(*v);
    if (AArg.VType == vtCurrency)
        if (const Currency *v = ValueOf<Currency>(AArg))
            return v->ToDouble();
    return std::nullopt;
}

std::optional<QString> TextArg(const TVarRec &AArg)
{
    switch (AArg.VType) {
    case vtUnicodeString:
    case vtWideString:
    case vtPWideChar:
        if (const QString *v = ValueOf<QString>(AArg))
            return *v;
        break;
    case vtAnsiString:
    case vtString:
    case vtPChar:
        if (const QByteArray *v = ValueOf<QByteArray>(AArg))
            return QString::fromLocal8Bit(*v);
        break;
    case vtChar:
        if (const char *v = ValueOf<char>(AArg))
            return QString::fromLocal8Bit(v, 1);
        break;
    case vtWideChar:
        if (const char16_t *v = ValueOf<char16_t>(AArg))
            return QString(QChar(*v));
        break;
    default:
        break;
    }
    // A nil text pointer formats as an empty text.
    if ((AArg.VType == vtPChar || AArg.VType == vtPWideChar) && AArg.IsEmpty())
        return QString();
    return std::nullopt;
}

// The precision is a minimum digit count that excludes the sign: "-42" with precision 5 gives
// "-00042".
QString ZeroPadded(const QString &ADigits, int APrecision)
{
    if (APrecision <= 0)
        return ADigits;
    const bool negative = ADigits.startsWith(QLatin1Char('-'));
    const QString digits = (negative ? ADigits.mid(1) : ADigits).rightJustified(APrecision, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}

} // namespace

QString Format(const QString &AFormat, const TConstArray &AArgs)
{
    QString result;
    qsizetype argIndex = 0;
    const qsizetype n = AFormat.size();
    qsizetype i = 0;
    // Each call consumes one argument; a call past the last argument throws.
    auto nextArg = [&]() -> const TVarRec & {
        if (argIndex < 0 || argIndex >= AArgs.size())
            throw InvalidFormat(AFormat);
        return AArgs.at(argIndex++);
    };
    // A number of the directive, or "*" for the next argument; false when there is none.
    auto readNumber = [&](int &AValue) {
        AValue = 0;
        // A "*" takes its value from the next argument, which must be an integer from 0 to
        // MaxFieldSize.
        if (i < n && AFormat.at(i) == QLatin1Char('*')) {
            ++i;
            const qint64 value = Fitting(IntegerArg(nextArg()), AFormat).Signed;
            if (value < 0 || value > MaxFieldSize)
                throw InvalidFormat(AFormat);
            AValue = int(value);
            return true;
        }
        bool any = false;
        while (i < n && AFormat.at(i).isDigit()) {
            AValue = AValue * 10 + AFormat.at(i).digitValue();
            any = true;
            ++i;
            // The check runs after each digit, so a long run of digits throws before the int can
            // overflow.
            if (AValue > MaxFieldSize)
                throw InvalidFormat(AFormat);
        }
        return any;
    };

    while (i < n) {
        const QChar c = AFormat.at(i++);
        if (c != QLatin1Char('%')) {
            result.append(c);
            continue;
        }
        // A lone '%' at the end of the format is an error, while "%%" writes one percent sign.
        if (i >= n)
            throw InvalidFormat(AFormat);
        if (AFormat.at(i) == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
            ++i;
            continue;
        }
        // [index ":"] ["-"] [width] ["." precision] type
        int number = 0;
        bool hasNumber = readNumber(number);
        // A number followed by ':' is an argument index, not a width: "%1:s" formats AArgs[1], and
        // the following directives continue from index 2.
        if (hasNumber && i < n && AFormat.at(i) == QLatin1Char(':')) {
            argIndex = number;
            ++i;
            hasNumber = false;
        }
        bool leftAlign = false;
        if (i < n && AFormat.at(i) == QLatin1Char('-')) {
            leftAlign = true;
            ++i;
        }
        // Without an index, the first number read is the width ("%5d" gives width 5); with an
        // index, the width is read again after the optional '-'.
        int width = number;
        if (!hasNumber)
            readNumber(width);
        int precision = -1;
        if (i < n && AFormat.at(i) == QLatin1Char('.')) {
            ++i;
            // A '.' with no digits after it leaves the precision at 0, so "%.s" gives an empty
            // text.
            readNumber(precision);
        }
        if (i >= n)
            throw InvalidFormat(AFormat);
        // The type letter is case-insensitive: "%D" works the same as "%d".
        const char16_t type = AFormat.at(i++).toLower().unicode();
        const TVarRec &arg = nextArg();
        QString text;
        switch (type) {
        case u'd':
        case u'u':
        case u'x': {
            const TIntegerArg value = Fitting(IntegerArg(arg), AFormat);
            // For 'x', the bit pattern is written in uppercase hex: an Integer -1 gives
            // "FFFFFFFF".
            if (type == u'd')
                text = QString::number(value.Signed);
            else if (type == u'u')
                text = QString::number(value.Unsigned);
            else
                text = QString::number(value.Unsigned, 16).toUpper();
            text = ZeroPadded(text, precision);
            break;
        }
        case u'f':
        case u'n':
        case u'm':
        case u'e':
        case u'g': {
            const double value = Fitting(FloatArg(arg), AFormat);
            const char format = type == u'e' ? 'e' : (type == u'g' ? 'g' : 'f');
            // The default precision is 15 for 'g' and 2 otherwise. 'n' and 'm' produce the same
            // text as 'f', so 3.14159 with "%n" gives "3.14".
            text = QString::number(value, format, precision >= 0 ? precision : (format == 'g' ? 15 : 2));
            break;
        }
        case u's':
            text = Fitting(TextArg(arg), AFormat);
            // For 's', the precision caps the length: "%.3s" of "abcdef" gives "abc".
            if (precision >= 0)
                text.truncate(precision);
            break;
        default:
            throw InvalidFormat(AFormat);
        }
        // The width is only a minimum and longer text is never cut: 42 with "%5d" gives "   42",
        // and with "%-5d" gives "42   ".
        if (text.size() < width)
            text = leftAlign ? text.leftJustified(width) : text.rightJustified(width);
        result.append(text);
    }
    return result;
}
