/*
 * Wraps a value of one of ten types with a has-value flag, giving each type a null state that
 * construction, conversion, text, comparison and arithmetic handle by fixed rules. Values come in
 * directly, from nil, from a variant through FromVariant, from ZeroAsNull or EmptyAsNull, or from
 * a data field through AssignField. The variant paths all end in ConvertVariant and the detail
 * routines. Value raises on null, while GetValueOrDefault and the As forms do not. Every operator
 * compiles for all ten types and chooses its behaviour with if constexpr, so an unsupported type
 * raises a fixed text at run time.
 */
#pragma once

// Optional values of the ten value types that most data-object fields are.

#include "DataField.h"
#include "DataTypes.h"
#include "SysUtils.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <type_traits>

// An optional value of one of ten types: QString, qint64, qint32, double, Currency, TGUID,
// TDateTime, TDate, TTime and bool. Every operation has a fixed rule for null operands and
// a fixed set of types it works for; the others raise at run time with fixed texts.
template <class T> class VMNullable;

namespace NullableDetail {
template <class T>
inline constexpr bool IsValueType =
    std::is_same_v<T, QString> || std::is_same_v<T, qint64> || std::is_same_v<T, qint32> || std::is_same_v<T, double> ||
    std::is_same_v<T, Currency> || std::is_same_v<T, TGUID> || std::is_same_v<T, TDateTime> ||
    std::is_same_v<T, TDate> || std::is_same_v<T, TTime> || std::is_same_v<T, bool>;

template <class T>
inline constexpr bool IsDateType = std::is_same_v<T, TDateTime> || std::is_same_v<T, TDate> || std::is_same_v<T, TTime>;

template <class T>
inline constexpr bool IsFloatType = std::is_same_v<T, double> || std::is_same_v<T, Currency> || IsDateType<T>;

// Being noreturn lets a branch of an operator template end in a raise without returning a value.
[[noreturn]] void RaiseNoValue();
[[noreturn]] void RaiseNonNullPointer();
// An empty operator name gives the bare text.
[[noreturn]] void RaiseNotSupported(const char16_t *operatorName = nullptr);
[[noreturn]] void RaiseMustBeFloat();
[[noreturn]] void RaiseMustBeInteger();

// Each of these raises EVariantTypeCastError for an unknown kind and EInvalidCast for any kind its
// target does not accept. No text is parsed into a number.
QString VariantToText(const TVariant &v);
qint64 VariantToInt64(const TVariant &v);
double VariantToFloat(const TVariant &v);
Currency VariantToCurrency(const TVariant &v);
bool VariantToBoolean(const TVariant &v);
[[noreturn]] void VariantToGuid(const TVariant &v);

// The date kinds pass their double Value into these text routines.
QString FloatText(double v);
QString FloatNumberText(double v, int digits);
QString CurrencyText(Currency v);
QString CurrencyNumberText(Currency v, int digits);
QString DateTimeText(double v);
QString DateText(double v);
QString TimeText(double v);

bool SameDouble(double a, double b);
} // namespace NullableDetail

template <class T> class VMNullable
{
    static_assert(NullableDetail::IsValueType<T>, "VMNullable is defined for ten value types only");

public:
    using ValueType = T;

    VMNullable() = default;
    // Implicit, so that a plain T converts wherever a VMNullable is expected, as in n + 5 for a
    // qint32 nullable.
    VMNullable(const T &AValue) : FValue(AValue), FHasValue(true) {}
    // Assigning nil clears the value. A template, so that the literal 0 stays a number.
    template <class N, std::enable_if_t<std::is_same_v<N, std::nullptr_t>, int> = 0> VMNullable(N) {}
    // A Null or Empty variant gives null; any other is converted to T.
    explicit VMNullable(const TVariant &AValue) { *this = FromVariant(AValue); }

    // The Null or Empty test comes first, so such a variant never reaches ConvertVariant and never
    // raises. Any other variant can raise EInvalidCast or EVariantTypeCastError.
    static VMNullable FromVariant(const TVariant &AValue)
    {
        VMNullable r;
        if (!AValue.IsNullOrEmpty()) {
            r.FValue = ConvertVariant(AValue);
            r.FHasValue = true;
        }
        return r;
    }
    // Only nil is accepted; any other pointer raises "Cannot assign non-null pointer to nullable
    // type.".
    static VMNullable FromPointer(const void *APointer)
    {
        if (APointer)
            NullableDetail::RaiseNonNullPointer();
        return VMNullable();
    }

    bool HasValue() const { return FHasValue; }
    // Raises "Invalid operation, VMNullable type has no value." on null, and so does the explicit
    // conversion below.
    const T &Value() const
    {
        if (!FHasValue)
            NullableDetail::RaiseNoValue();
        return FValue;
    }
    explicit operator T() const { return Value(); }
    // A null gives T(), for example 0 or an empty text.
    T GetValueOrDefault() const { return FHasValue ? FValue : T(); }
    T GetValueOrDefault(const T &ADefaultValue) const { return FHasValue ? FValue : ADefaultValue; }

    QString AsString() const;
    QString AsString(int ADigits) const;
    TVariant AsVariant() const;
    TDateTime AsDateTime() const;
    void *AsObject() const;

    // Zero gives null. Any other value goes through FromVariant, so it follows that conversion's
    // rules for T and can raise when the kinds do not match.
    static VMNullable ZeroAsNull(qint64 AValue) { return AValue == 0 ? VMNullable() : FromVariant(TVariant(AValue)); }
    static VMNullable ZeroAsNull(qint32 AValue) { return AValue == 0 ? VMNullable() : FromVariant(TVariant(AValue)); }
    static VMNullable ZeroAsNull(double AValue) { return AValue == 0 ? VMNullable() : FromVariant(TVariant(AValue)); }
    static VMNullable ZeroAsNull(Currency AValue)
    {
        return AValue.Value == 0 ? VMNullable() : FromVariant(TVariant(AValue));
    }
    static VMNullable ZeroAsNull(TDateTime AValue)
    {
        return AValue.Value == 0 ? VMNullable() : FromVariant(TVariant(AValue));
    }
    // A date or time enters the variant as its plain double.
    static VMNullable ZeroAsNull(TDate AValue)
    {
        return AValue.Value == 0 ? VMNullable() : FromVariant(TVariant(AValue.Value));
    }
    static VMNullable ZeroAsNull(TTime AValue)
    {
        return AValue.Value == 0 ? VMNullable() : FromVariant(TVariant(AValue.Value));
    }
    // Only the empty text gives null; a text of spaces is kept as it is.
    static VMNullable EmptyAsNull(const QString &AValue)
    {
        return AValue.isEmpty() ? VMNullable() : FromVariant(TVariant(AValue));
    }

    // X := Field: a null column gives null; otherwise the accessor for T. A GUID cannot be
    // read from a column, so a non-null column leaves a GUID nullable as it was.
    void AssignField(const IDataField &AField);

    // Comparison
    friend bool operator==(const VMNullable &a, const VMNullable &b)
    {
        // Two nulls are equal, and a null never equals a value, even 0. Doubles are compared
        // within the SameDouble tolerance.
        if (a.FHasValue && b.FHasValue) {
            if constexpr (std::is_same_v<T, double>)
                return NullableDetail::SameDouble(a.FValue, b.FValue);
            else
                return a.FValue == b.FValue;
        }
        return a.FHasValue == b.FHasValue;
    }
    // Ordering reads both sides through GetValueOrDefault, so a null orders as T(). For qint32,
    // null < 1 and null <= 0 are true, while null == 0 is false.
    friend bool operator<(const VMNullable &a, const VMNullable &b) { return Compare(a, b) < 0; }
    friend bool operator>(const VMNullable &a, const VMNullable &b) { return Compare(a, b) > 0; }
    friend bool operator<=(const VMNullable &a, const VMNullable &b) { return Compare(a, b) <= 0; }
    friend bool operator>=(const VMNullable &a, const VMNullable &b) { return Compare(a, b) >= 0; }

    // Arithmetic: two nulls give null, one null counts as the default.
    friend VMNullable operator+(const VMNullable &a, const VMNullable &b) { return Arith(a, b, false); }
    friend VMNullable operator-(const VMNullable &a, const VMNullable &b) { return Arith(a, b, true); }

    // Logical and bitwise: a null operand counts as False or 0.
    friend VMNullable operator!(const VMNullable &a) { return op_LogicalNot(a); }
    // Being overloaded functions, || and && evaluate both operands and never short-circuit. The
    // result is never null: null || null gives False.
    friend VMNullable operator||(const VMNullable &a, const VMNullable &b) { return op_LogicalOr(a, b); }
    friend VMNullable operator&&(const VMNullable &a, const VMNullable &b) { return op_LogicalAnd(a, b); }
    // For bool, | and & act as logical or and and. For qint32 they act bitwise, with null counting
    // as 0, so null | 6 gives 6.
    friend VMNullable operator|(const VMNullable &a, const VMNullable &b) { return op_BitwiseOr(a, b); }
    friend VMNullable operator&(const VMNullable &a, const VMNullable &b) { return op_BitwiseAnd(a, b); }
    friend VMNullable operator^(const VMNullable &a, const VMNullable &b) { return op_BitwiseXOR(a, b); }

    // Null counts as False, so its negation is True.
    static VMNullable op_LogicalNot(const VMNullable &a)
    {
        if constexpr (std::is_same_v<T, bool>)
            return VMNullable(!a.GetValueOrDefault());
        else
            NullableDetail::RaiseNotSupported();
    }
    // Any T other than the one each helper accepts raises "Type of T not supported in operator
    // overloading". LogicalOr, BitwiseOr, BitwiseAnd and BitwiseXor append their names to that
    // text; LogicalNot, LogicalAnd and ExclusiveOr do not.
    static VMNullable op_LogicalOr(const VMNullable &a, const VMNullable &b)
    {
        if constexpr (std::is_same_v<T, bool>)
            return VMNullable(a.GetValueOrDefault() || b.GetValueOrDefault());
        else
            NullableDetail::RaiseNotSupported(u"LogicalOr");
    }
    static VMNullable op_LogicalAnd(const VMNullable &a, const VMNullable &b)
    {
        if constexpr (std::is_same_v<T, bool>)
            return VMNullable(a.GetValueOrDefault() && b.GetValueOrDefault());
        else
            NullableDetail::RaiseNotSupported();
    }
    // Works for bool only: True when the operands differ, with null counting as False.
    static VMNullable op_ExclusiveOr(const VMNullable &a, const VMNullable &b)
    {
        if constexpr (std::is_same_v<T, bool>)
            return VMNullable(a.GetValueOrDefault() != b.GetValueOrDefault());
        else
            NullableDetail::RaiseNotSupported();
    }
    static VMNullable op_BitwiseOr(const VMNullable &a, const VMNullable &b)
    {
        if constexpr (std::is_same_v<T, bool>)
            return VMNullable(a.GetValueOrDefault() || b.GetValueOrDefault());
        else if constexpr (std::is_same_v<T, qint32>)
            return VMNullable(a.GetValueOrDefault() | b.GetValueOrDefault());
        else
            NullableDetail::RaiseNotSupported(u"BitwiseOr");
    }
    static VMNullable op_BitwiseAnd(const VMNullable &a, const VMNullable &b)
    {
        if constexpr (std::is_same_v<T, bool>)
            return VMNullable(a.GetValueOrDefault() && b.GetValueOrDefault());
        else if constexpr (std::is_same_v<T, qint32>)
            return VMNullable(a.GetValueOrDefault() & b.GetValueOrDefault());
        else
            NullableDetail::RaiseNotSupported(u"BitwiseAnd");
    }
    // Works for qint32 only; a bool raises with "(BitwiseXor)".
    static VMNullable op_BitwiseXOR(const VMNullable &a, const VMNullable &b)
    {
        if constexpr (std::is_same_v<T, qint32>)
            return VMNullable(a.GetValueOrDefault() ^ b.GetValueOrDefault());
        else
            NullableDetail::RaiseNotSupported(u"BitwiseXor");
    }

private:
    // A qint32 target keeps the low 32 bits, so 4294967297 gives 1 and -1 stays -1. The date kinds
    // take the variant's integer or float number as their day value. A GUID target always raises.
    static T ConvertVariant(const TVariant &v)
    {
        using namespace NullableDetail;
        if constexpr (std::is_same_v<T, QString>)
            return VariantToText(v);
        else if constexpr (std::is_same_v<T, qint64>)
            return VariantToInt64(v);
        else if constexpr (std::is_same_v<T, qint32>)
            // A 64-bit value keeps its low 32 bits, with no range error.
            return qint32(quint32(quint64(VariantToInt64(v)) & 0xFFFFFFFFu));
        else if constexpr (std::is_same_v<T, double>)
            return VariantToFloat(v);
        else if constexpr (std::is_same_v<T, Currency>)
            return VariantToCurrency(v);
        else if constexpr (IsDateType<T>)
            return T(VariantToFloat(v));
        else if constexpr (std::is_same_v<T, bool>)
            return VariantToBoolean(v);
        else
            VariantToGuid(v);
    }

    // A GUID raises. Texts compare by UTF-16 code unit with case, so "B" sorts before "a". Doubles
    // are compared here without the tolerance that == uses.
    static int Compare(const VMNullable &a, const VMNullable &b)
    {
        if constexpr (std::is_same_v<T, TGUID>) {
            NullableDetail::RaiseNotSupported();
        } else {
            const T x = a.GetValueOrDefault(), y = b.GetValueOrDefault();
            if constexpr (std::is_same_v<T, QString>)
                return QString::compare(x, y, Qt::CaseSensitive);
            else
                return x < y ? -1 : (y < x ? 1 : 0);
        }
    }

    // Two nulls are checked first, so even for bool or GUID they give null without raising. With
    // one null it counts as T(): null + 5 gives 5, and null - 5 gives -5. Text supports + only,
    // concatenating; - raises.
    static VMNullable Arith(const VMNullable &a, const VMNullable &b, bool subtract)
    {
        constexpr bool alwaysFails = std::is_same_v<T, TGUID> || std::is_same_v<T, bool>;
        if (!a.FHasValue && !b.FHasValue)
            return VMNullable();
        if constexpr (alwaysFails) {
            NullableDetail::RaiseNotSupported();
        } else {
            const T x = a.GetValueOrDefault(), y = b.GetValueOrDefault();
            if constexpr (std::is_same_v<T, QString>) {
                if (subtract)
                    NullableDetail::RaiseNotSupported();
                return VMNullable(x + y);
            } else if constexpr (std::is_same_v<T, qint32>) {
                // Wraps at 32 bits.
                return VMNullable(qint32(subtract ? quint32(x) - quint32(y) : quint32(x) + quint32(y)));
            } else if constexpr (std::is_same_v<T, qint64>) {
                // Integers add through unsigned arithmetic, so for qint32, 2147483647 + 1 wraps to
                // -2147483648 instead of overflowing.
                return VMNullable(qint64(subtract ? quint64(x) - quint64(y) : quint64(x) + quint64(y)));
            } else if constexpr (std::is_same_v<T, Currency>) {
                // Currency adds raw values, keeping four exact decimals.
                return VMNullable(Currency::FromRaw(subtract ? x.Value - y.Value : x.Value + y.Value));
            } else if constexpr (std::is_same_v<T, double>) {
                return VMNullable(subtract ? x - y : x + y);
            } else {
                // The date kinds add their day values, so a date plus a time gives that date at
                // that time of day.
                return VMNullable(T(subtract ? x.Value - y.Value : x.Value + y.Value));
            }
        }
    }

    T FValue{};
    bool FHasValue = false;
};

// Null gives an empty text. Integers are written without group separators, a double with 15
// significant digits, Currency exactly, and a GUID as the fixed "(record)".
template <class T> QString VMNullable<T>::AsString() const
{
    using namespace NullableDetail;
    if (!FHasValue)
        return QString();
    if constexpr (std::is_same_v<T, QString>)
        return FValue;
    else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, qint32>)
        return QString::number(FValue);
    else if constexpr (std::is_same_v<T, double>)
        return FloatText(FValue);
    else if constexpr (std::is_same_v<T, Currency>)
        return CurrencyText(FValue);
    else if constexpr (std::is_same_v<T, TGUID>)
        return QStringLiteral("(record)");
    else if constexpr (std::is_same_v<T, TDateTime>)
        return DateTimeText(FValue.Value);
    else if constexpr (std::is_same_v<T, TDate>)
        return DateText(FValue.Value);
    else if constexpr (std::is_same_v<T, TTime>)
        return TimeText(FValue.Value);
    else
        return FValue ? QStringLiteral("True") : QStringLiteral("False");
}

// A count of -1 means the plain form. Only double and Currency use the count, writing fixed
// decimals with group separators, so 1234.5 with 2 digits gives "1,234.50" in an English locale.
// Other types ignore the count.
template <class T> QString VMNullable<T>::AsString(int ADigits) const
{
    if (!FHasValue)
        return QString();
    if (ADigits != -1) {
        if constexpr (std::is_same_v<T, double>)
            return NullableDetail::FloatNumberText(FValue, ADigits);
        else if constexpr (std::is_same_v<T, Currency>)
            return NullableDetail::CurrencyNumberText(FValue, ADigits);
    }
    return AsString();
}

// Null gives TVariant::Null(). A qint32 is widened to qint64, a TDate or TTime enters as a plain
// double, and a GUID raises EInvalidCast.
template <class T> TVariant VMNullable<T>::AsVariant() const
{
    if (!FHasValue)
        return TVariant::Null();
    if constexpr (std::is_same_v<T, qint32>)
        return TVariant(qint64(FValue));
    else if constexpr (std::is_same_v<T, TDate> || std::is_same_v<T, TTime>)
        return TVariant(FValue.Value);
    else if constexpr (std::is_same_v<T, TGUID>)
        throw EInvalidCast();
    else
        return TVariant(FValue);
}

// A null returns before any type check, so it never raises. Non-null text, integers, GUID and bool
// raise "Type of T must be a float".
template <class T> TDateTime VMNullable<T>::AsDateTime() const
{
    if (!FHasValue)
        return TDateTime(-700000);
    if constexpr (std::is_same_v<T, double>)
        return TDateTime(FValue);
    else if constexpr (std::is_same_v<T, Currency>)
        return TDateTime(FValue.ToDouble());
    else if constexpr (NullableDetail::IsDateType<T>)
        return TDateTime(FValue.Value);
    else
        NullableDetail::RaiseMustBeFloat();
}

// A non-null integer becomes that numeric address. Any other non-null type raises "Type must be
// Integer or Int64".
template <class T> void *VMNullable<T>::AsObject() const
{
    if (!FHasValue)
        return nullptr;
    if constexpr (std::is_same_v<T, qint32> || std::is_same_v<T, qint64>)
        return reinterpret_cast<void *>(std::intptr_t(FValue));
    else
        NullableDetail::RaiseMustBeInteger();
}

// The null check comes first, so no typed accessor reads a null column. Each type reads its
// accessor and then passes through FromVariant with that conversion's rules. A bool reads a
// boolean field directly; any other field counts as True only when its integer is 1, so 2 gives
// False.
template <class T> void VMNullable<T>::AssignField(const IDataField &AField)
{
    if (AField.IsNull()) {
        *this = VMNullable();
        return;
    }
    if constexpr (std::is_same_v<T, QString>)
        *this = FromVariant(TVariant(AField.AsString()));
    else if constexpr (std::is_same_v<T, qint64>)
        *this = FromVariant(TVariant(AField.AsLargeInt()));
    else if constexpr (std::is_same_v<T, qint32>)
        *this = FromVariant(TVariant(AField.AsInteger()));
    else if constexpr (std::is_same_v<T, double>)
        *this = FromVariant(TVariant(AField.AsFloat()));
    else if constexpr (std::is_same_v<T, Currency>)
        *this = FromVariant(TVariant(AField.AsCurrency()));
    else if constexpr (NullableDetail::IsDateType<T>)
        *this = FromVariant(TVariant(AField.AsDateTime()));
    else if constexpr (std::is_same_v<T, bool>)
        *this = VMNullable(AField.IsBoolean() ? AField.AsBoolean() : AField.AsInteger() == 1);
}
