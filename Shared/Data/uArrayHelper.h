#pragma once

// Owned copies of argument lists (the arguments of a request path).

#include "DataTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>
#include <memory>
#include <variant>

// The kinds of value an argument list element can carry.
enum TVarRecType {
    vtInteger,
    vtBoolean,
    vtChar,
    vtExtended,
    vtString,
    vtPointer,
    vtPChar,
    vtObject,
    vtClass,
    vtWideChar,
    vtPWideChar,
    vtAnsiString,
    vtCurrency,
    vtVariant,
    vtInterface,
    vtWideString,
    vtInt64,
    vtUnicodeString
};

// One tagged argument. Texts, numbers and variants are held by value, so an element owns
// what it carries; pointers, objects and classes are kept as they are, not followed.
class TVarRec
{
public:
    using TValue = std::variant<std::monostate, qint32, bool, char, long double, QByteArray, const void *, char16_t,
                                QString, Currency, TVariant, qint64, std::shared_ptr<void>>;

    TVarRec() = default;
    TVarRec(qint32 v) : VType(vtInteger), FValue(v) {}
    TVarRec(bool v) : VType(vtBoolean), FValue(v) {}
    TVarRec(char v) : VType(vtChar), FValue(v) {}
    TVarRec(double v) : VType(vtExtended), FValue(static_cast<long double>(v)) {}
    TVarRec(long double v) : VType(vtExtended), FValue(v) {}
    // A zero-terminated ANSI text, copied (nil stays nil).
    TVarRec(const char *v) : VType(vtPChar), FValue(v ? TValue(QByteArray(v)) : TValue(std::monostate())) {}
    TVarRec(const QByteArray &v) : VType(vtAnsiString), FValue(v) {}
    TVarRec(char16_t v) : VType(vtWideChar), FValue(v) {}
    TVarRec(const QString &v) : VType(vtUnicodeString), FValue(v) {}
    TVarRec(Currency v) : VType(vtCurrency), FValue(v) {}
    TVarRec(const TVariant &v) : VType(vtVariant), FValue(v) {}
    TVarRec(qint64 v) : VType(vtInt64), FValue(v) {}
    TVarRec(const void *v) : VType(vtPointer), FValue(v) {}

    static TVarRec Of(TVarRecType AType, const TValue &AValue)
    {
        TVarRec r;
        r.VType = AType;
        r.FValue = AValue;
        return r;
    }

    TVarRecType VType = vtInteger;
    const TValue &Value() const { return FValue; }
    bool IsEmpty() const { return std::holds_alternative<std::monostate>(FValue); }

    qint32 AsInteger() const { return std::get<qint32>(FValue); }
    long double AsExtended() const { return std::get<long double>(FValue); }
    qint64 AsInt64() const { return std::get<qint64>(FValue); }
    const QString &AsUnicodeString() const { return std::get<QString>(FValue); }
    const QByteArray &AsAnsi() const { return std::get<QByteArray>(FValue); }

private:
    friend void FinalizeVarRec(TVarRec &AItem);
    TValue FValue;
};

using TConstArray = QList<TVarRec>;

// Owned copies of an argument list, in order.
TConstArray CreateConstArray(std::initializer_list<TVarRec> AArgs);
TVarRec CopyVarRec(const TVarRec &AItem);
// Releases what the element holds and clears its value.
void FinalizeVarRec(TVarRec &AItem);
// Releases every element and leaves the array empty.
void FinalizeConstArray(TConstArray &AArray);
