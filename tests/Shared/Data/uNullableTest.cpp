/*
 * Exercises VMNullable over integers, text, doubles, Booleans, GUIDs, currency and date types. The
 * tests cover null state, raised messages, comparison, arithmetic, logical and bitwise operators,
 * variant and dataset-field conversion, zero and empty factories, and text forms. Raised turns an
 * exception into its message, so each failure is compared as text. Tests that change the default
 * QLocale restore it at their end.
 */
#include "uNullable.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using NInt = VMNullable<qint32>;
using NInt64 = VMNullable<qint64>;
using NString = VMNullable<QString>;
using NDouble = VMNullable<double>;
using NBool = VMNullable<bool>;
using NGuid = VMNullable<TGUID>;
using NCurrency = VMNullable<Currency>;

// The message an operation raises, or "" when it raises nothing.
QString Raised(const std::function<void()> &op)
{
    // Only Exception and its subclasses are caught; any other throw escapes to the test framework.
    try {
        op();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// Some operators append their own name in parentheses after NotSupported, for example
// (BitwiseXor).
const QString NoValue = u"Invalid operation, VMNullable type has no value."_s;
const QString NotSupported = u"Type of T not supported in operator overloading"_s;
const QString InvalidCast = u"Invalid class typecast"_s;

} // namespace

TEST(Nullable, NewRecordIsNull)
{
    NInt n;
    EXPECT_FALSE(n.HasValue());
    // A null reads as the default 0, or as the fallback passed in.
    EXPECT_EQ(0, n.GetValueOrDefault());
    EXPECT_EQ(9, n.GetValueOrDefault(9));
    EXPECT_EQ(NoValue, Raised([&] { (void)n.Value(); }));
    // The implicit conversion raises the same NoValue message as Value().
    EXPECT_EQ(NoValue, Raised([&] { (void)qint32(n); }));
    EXPECT_EQ(QString(), n.AsString());
    EXPECT_TRUE(n.AsVariant().IsNull());
    EXPECT_EQ(nullptr, n.AsObject());
}

TEST(Nullable, OperationsRaiseTheirFixedTexts)
{
    struct Case
    {
        const char *what;
        std::function<void()> op;
        QString message;
    };
    const NString nullString, x(u"x"_s);
    const NBool nullBool;
    const NGuid nullGuid, guid(TGUID{1, 2, 3, {}});
    const NInt64 one64(qint64(1));
    const NInt one(1);
    // Minus and GUID sum return quietly when both operands are null, but raise when one operand
    // holds a value. Xor and ordering raise even for two nulls. A null variant into a GUID is
    // accepted, while any other variant raises InvalidCast.
    const std::vector<Case> cases = {
        {"string minus", [&] { (void)(nullString - x); }, NotSupported},
        {"string minus nulls", [&] { (void)(nullString - nullString); }, QString()},
        {"Boolean xor of nulls", [&] { (void)(nullBool ^ nullBool); }, NotSupported + u" (BitwiseXor)"_s},
        {"Int64 bitwise or", [&] { (void)(one64 | one64); }, NotSupported + u" (BitwiseOr)"_s},
        {"Int64 bitwise and", [&] { (void)(one64 & one64); }, NotSupported + u" (BitwiseAnd)"_s},
        {"Integer logical or", [&] { (void)(one || one); }, NotSupported + u" (LogicalOr)"_s},
        {"Integer logical and", [&] { (void)(one && one); }, NotSupported},
        {"Integer not", [&] { (void)!one; }, NotSupported},
        {"Integer exclusive or", [&] { (void)NInt::op_ExclusiveOr(one, one); }, NotSupported},
        {"GUID ordering of nulls", [&] { (void)(nullGuid > nullGuid); }, NotSupported},
        {"GUID sum of nulls", [&] { (void)(nullGuid + nullGuid); }, QString()},
        {"GUID sum", [&] { (void)(guid + nullGuid); }, NotSupported},
        {"Boolean sum", [&] { (void)(NBool(true) + nullBool); }, NotSupported},
        {"GUID to variant", [&] { (void)guid.AsVariant(); }, InvalidCast},
        {"variant to GUID", [&] { (void)NGuid::FromVariant(TVariant(u"{}"_s)); }, InvalidCast},
        {"null variant to GUID", [&] { (void)NGuid::FromVariant(TVariant::Null()); }, QString()},
        {"AsDateTime of text", [&] { (void)x.AsDateTime(); }, u"Type of T must be a float"_s},
        {"AsObject of text", [&] { (void)x.AsObject(); }, u"Type must be Integer or Int64"_s},
        {"non-nil pointer", [&] { (void)NInt::FromPointer(&one); },
         u"Cannot assign non-null pointer to nullable type."_s},
        {"EmptyAsNull of a number", [&] { (void)NInt::EmptyAsNull(u"5"_s); }, InvalidCast},
        {"ZeroAsNull into text", [&] { (void)NString::ZeroAsNull(5); }, InvalidCast},
        {"double variant into Integer", [&] { (void)NInt::FromVariant(TVariant(1.0)); }, InvalidCast},
        {"text variant into Int64", [&] { (void)NInt64::FromVariant(TVariant(u"5"_s)); }, InvalidCast},
        {"number variant into text", [&] { (void)NString::FromVariant(TVariant(5)); }, InvalidCast},
        {"integer variant into Boolean", [&] { (void)NBool::FromVariant(TVariant(1)); }, InvalidCast},
        {"unknown variant kind", [&] { (void)NInt::FromVariant(TVariant::Unknown()); },
         u"Invalid variant type conversion"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.message, Raised(c.op)) << c.what;
}

TEST(Nullable, NullsCompareAsTheDefaultButEqualOnlyEachOther)
{
    const NInt null, zero(0), one(1);
    // Null equals only null, yet >= and <= against zero both hold because ordering reads null as
    // 0.
    EXPECT_TRUE(null == NInt());
    EXPECT_FALSE(null == zero);
    EXPECT_TRUE(null != zero);
    EXPECT_TRUE(null >= zero);
    EXPECT_TRUE(null <= zero);
    EXPECT_TRUE(null < one);
    EXPECT_TRUE(NString(u"ab"_s) < NString(u"abc"_s));
    // Text ordering is by character code and case-sensitive: B (66) sorts before a (97).
    EXPECT_TRUE(NString(u"B"_s) < NString(u"a"_s));
    EXPECT_FALSE(NString(u"a"_s) == NString(u"A"_s));
    EXPECT_TRUE(NBool(false) < NBool(true));
    EXPECT_TRUE(NGuid(TGUID{1, 2, 3, {4}}) == NGuid(TGUID{1, 2, 3, {4}}));
    EXPECT_FALSE(NGuid(TGUID{1, 2, 3, {4}}) == NGuid(TGUID{1, 2, 3, {5}}));
}

TEST(Nullable, DoublesAreEqualWithinTolerance)
{
    struct Case
    {
        double a, b;
        bool equal;
    };
    // 1e6 against 1e6+1e-7 counts as equal, but 1e6+1e-5 does not, and 1.0 against 1.00001
    // differs.
    const Case cases[] = {{1.0, 1.0 + 1e-13, true}, {1e6, 1e6 + 1e-7, true}, {0, 1e-13, true},
                          {1.0, 1.00001, false},    {-5, -5, true},          {1e6, 1e6 + 1e-5, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.equal, NDouble(c.a) == NDouble(c.b)) << c.a << " " << c.b;
        EXPECT_FALSE(NDouble(c.a) < NDouble(c.a)) << "ordering is exact";
    }
    // Ordering is exact, so 1.0 is below 1.0+1e-13 even though the two compare equal.
    EXPECT_TRUE(NDouble(1.0) < NDouble(1.0 + 1e-13));
}

TEST(Nullable, ArithmeticTreatsOneNullAsTheDefaultAndWraps)
{
    // Two nulls give null; a single null counts as 0, so null + 5 is 5.
    EXPECT_FALSE((NInt() + NInt()).HasValue());
    EXPECT_EQ(5, (NInt() + NInt(5)).Value());
    // Overflow wraps: 2147483647 + 1 gives -2147483648, and the Int64 minimum minus 1 gives the
    // maximum.
    EXPECT_EQ(-2147483647 - 1, (NInt(2147483647) + NInt(1)).Value());
    EXPECT_EQ(std::numeric_limits<qint64>::max(),
              (NInt64(std::numeric_limits<qint64>::min()) - NInt64(qint64(1))).Value());
    EXPECT_EQ(u"ab"_s, (NString(u"ab"_s) + NString()).Value());
    // Currency adds raw values: 10000 + 20001 is 30001.
    EXPECT_EQ(30001, (NCurrency(Currency::FromRaw(10000)) + NCurrency(Currency::FromRaw(20001))).Value().Value);
    EXPECT_EQ(1.5, (NDouble(2) - NDouble(0.5)).Value());
    EXPECT_EQ(2.5, (VMNullable<TDate>(TDate(2)) + VMNullable<TDate>(TDate(0.5))).Value().Value);
}

TEST(Nullable, LogicalAndBitwiseOperators)
{
    // A null Boolean counts as false: !null is true, true | null and true || null are true, and
    // true && null is false.
    EXPECT_TRUE((!NBool()).Value());
    EXPECT_TRUE((NBool(true) | NBool()).Value());
    EXPECT_TRUE((NBool(true) || NBool()).Value());
    EXPECT_FALSE((NBool(true) && NBool()).Value());
    EXPECT_TRUE(NBool::op_ExclusiveOr(NBool(true), NBool()).Value());
    // 5 is 101 and 3 is 011 in binary, so or gives 7, and gives 1 and xor gives 6. Unlike Boolean
    // xor of two nulls, Integer xor of nulls succeeds.
    EXPECT_EQ(7, (NInt(5) | NInt(3)).Value());
    EXPECT_EQ(1, (NInt(5) & NInt(3)).Value());
    EXPECT_EQ(6, (NInt(5) ^ NInt(3)).Value());
    EXPECT_EQ(0, (NInt() ^ NInt()).Value()) << "null counts as 0 and the result is present";
}

TEST(Nullable, VariantConversions)
{
    // Integers become varInt64, TDate and TTime become plain varDouble, TDateTime becomes varDate
    // and Currency becomes varCurrency.
    EXPECT_EQ(TVarType::varInt64, NInt(3).AsVariant().VarType());
    EXPECT_EQ(TVarType::varDouble, VMNullable<TDate>(TDate(3)).AsVariant().VarType());
    EXPECT_EQ(TVarType::varDouble, VMNullable<TTime>(TTime(0.5)).AsVariant().VarType());
    EXPECT_EQ(TVarType::varDate, VMNullable<TDateTime>(TDateTime(3)).AsVariant().VarType());
    EXPECT_EQ(TVarType::varCurrency, NCurrency(Currency()).AsVariant().VarType());
    // 4294967297 is 2^32 + 1; only the low 32 bits survive, giving 1.
    EXPECT_EQ(1, NInt::FromVariant(TVariant(qint64(4294967297LL))).Value());
    EXPECT_EQ(5, NInt::FromVariant(TVariant::OfInteger(TVarType::varByte, 5)).Value());
    // Currency keeps four decimals, so 1.23456 rounds to raw 12346 and 3 becomes 30000. Raw 25000
    // read as a TDateTime is 2.5.
    EXPECT_EQ(12346, NCurrency::FromVariant(TVariant(1.23456)).Value().Value);
    EXPECT_EQ(30000, NCurrency::FromVariant(TVariant(3)).Value().Value);
    EXPECT_EQ(2.5, VMNullable<TDateTime>::FromVariant(TVariant(Currency::FromRaw(25000))).Value().Value);
    EXPECT_FALSE(NInt::FromVariant(TVariant()).HasValue());
    // An empty TVariant and a Null one both give a null VMNullable.
    EXPECT_FALSE(NInt(TVariant::Null()).HasValue());
}

TEST(Nullable, FactoriesTurnZeroAndEmptyIntoNull)
{
    // ZeroAsNull maps 0 to null and keeps other values; it also accepts a qint64 for NInt and a
    // TDate for NDouble.
    EXPECT_FALSE(NInt::ZeroAsNull(0).HasValue());
    EXPECT_EQ(5, NInt::ZeroAsNull(qint64(5)).Value());
    EXPECT_EQ(2.5, NDouble::ZeroAsNull(TDate(2.5)).Value());
    EXPECT_FALSE(VMNullable<TDateTime>::ZeroAsNull(TDateTime(0)).HasValue());
    // An empty string given to the constructor is a value; only EmptyAsNull turns an empty string
    // into null.
    EXPECT_TRUE(NString(u""_s).HasValue());
    EXPECT_FALSE(NString::EmptyAsNull(QString()).HasValue());
    EXPECT_EQ(u"x"_s, NString::EmptyAsNull(u"x"_s).Value());
    NInt64 cleared(qint64(4));
    // Assigning nullptr clears the value.
    cleared = nullptr;
    EXPECT_FALSE(cleared.HasValue());
    cleared = 0;
    EXPECT_TRUE(cleared.HasValue()) << "the literal 0 is a value, not nil";
}

TEST(Nullable, DateAndObjectViews)
{
    // A null string read as a date gives -700000, and currency raw 25000 read as a date gives 2.5.
    EXPECT_EQ(-700000, NString().AsDateTime().Value);
    EXPECT_EQ(2.5, NCurrency(Currency::FromRaw(25000)).AsDateTime().Value);
    // AsObject returns the integer itself as a pointer, so 7 becomes address 7.
    EXPECT_EQ(reinterpret_cast<void *>(7), NInt(7).AsObject());
}

TEST(Nullable, TextForms)
{
    // A GUID prints the fixed text (record), and Booleans print True.
    EXPECT_EQ(u"(record)"_s, NGuid(TGUID()).AsString());
    EXPECT_EQ(u"True"_s, NBool(true).AsString());
    EXPECT_EQ(u"-42"_s, NInt64(qint64(-42)).AsString());
    // Currency text drops trailing zeros: raw 125000 prints 12.5, and raw -1 prints -0.0001.
    EXPECT_EQ(u"12.3456"_s, NCurrency(Currency::FromRaw(123456)).AsString());
    EXPECT_EQ(u"12.5"_s, NCurrency(Currency::FromRaw(125000)).AsString());
    EXPECT_EQ(u"-0.0001"_s, NCurrency(Currency::FromRaw(-1)).AsString());
    EXPECT_EQ(u"0.1"_s, NDouble(0.1).AsString());
    // Without a digit count, a double prints without grouping.
    EXPECT_EQ(u"1234567.891"_s, NDouble(1234567.891).AsString());

    // QLocale::setDefault is process-wide, so the previous default is saved and restored at the
    // end, leaving later tests with the locale they started with.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // With a digit count, the locale's grouping and that many decimals apply. A count of -1 gives
    // the default form, and integers ignore the count.
    EXPECT_EQ(u"1,234,567.89"_s, NDouble(1234567.891).AsString(2));
    EXPECT_EQ(NDouble(1234567.891).AsString(), NDouble(1234567.891).AsString(-1));
    EXPECT_EQ(u"1,234.50"_s, NCurrency(Currency::FromRaw(12345000)).AsString(2));
    EXPECT_EQ(u"7"_s, NInt(7).AsString(2));
    QLocale::setDefault(saved);
}

TEST(Nullable, ColumnsConvertByTheAccessorOfTheType)
{
    struct Case
    {
        TVariant column;
        bool hasValue;
        bool value;
    };
    const Case cases[] = {{TVariant(1), true, true},
                          {TVariant(2), true, false},
                          {TVariant(0), true, false},
                          {TVariant::Null(), false, false},
                          {TVariant(true), true, true}};
    for (const Case &c : cases) {
        // Each case starts from true, so a false or null result shows the column replaced it.
        // Among the integers only 1 gives true; 2 gives false.
        NBool b(true);
        b.AssignField(TMemoryDataField(c.column));
        EXPECT_EQ(c.hasValue, b.HasValue());
        EXPECT_EQ(c.value, b.GetValueOrDefault());
    }
    NInt64 n;
    // An Int64 reads a text column by parsing it, so 77 becomes 77.
    n.AssignField(TMemoryDataField(TVariant(u"77"_s)));
    EXPECT_EQ(77, n.Value());
    NGuid g(TGUID{9, 0, 0, {}});
    g.AssignField(TMemoryDataField(TVariant(u"x"_s)));
    EXPECT_EQ(9u, g.Value().D1) << "a non-null column leaves a GUID as it was";
}

TEST(Nullable, DateTextsUseTheLocaleWithoutAZone)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // In the US locale the encoded day and time print in short forms, with a two-digit year and a
    // 12-hour clock. A TDateTime with no time part prints only the date.
    const double day = DateUtils::EncodeDate(2020, 5, 13);
    const double time = DateUtils::EncodeTime(14, 30, 5, 0);
    EXPECT_EQ(u"2:30:05 PM"_s, VMNullable<TTime>(TTime(time)).AsString());
    EXPECT_EQ(u"5/13/20"_s, VMNullable<TDate>(TDate(day)).AsString());
    EXPECT_EQ(u"5/13/20 2:30:05 PM"_s, VMNullable<TDateTime>(TDateTime(day + time)).AsString());
    EXPECT_EQ(u"5/13/20"_s, VMNullable<TDateTime>(TDateTime(day)).AsString());
    QLocale::setDefault(saved);
}
