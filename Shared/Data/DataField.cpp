/*
 * Converts the one variant value of an in-memory column to each kind a reader asks for, and keeps
 * a record as a list of such columns found by name without letter case. Null and Empty convert to
 * the kind's zero value (empty text, 0, false). Text that must become a number is parsed and
 * raises EConvertError when it does not parse. Numbers and Booleans convert without error.
 */
#include "DataField.h"

#include "SysUtils.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString TMemoryDataField::AsString() const
{
    if (FValue.IsNullOrEmpty())
        return QString();
    if (FValue.VarType() == TVarType::varString)
        return FValue.TextValue();
    if (FValue.VarType() == TVarType::varBoolean)
        return FValue.BoolValue() ? u"True"_s : u"False"_s;
    if (FValue.IsInteger())
        return QString::number(FValue.IntValue());
    // Float-like kinds are printed with 15 significant digits: 0.1 gives "0.1", 1e20 gives
    // "1e+20".
    return QString::number(FValue.NumberAsDouble(), 'g', 15);
}

qint64 TMemoryDataField::AsLargeInt() const
{
    if (FValue.IsNullOrEmpty())
        return 0;
    if (FValue.IsInteger() || FValue.VarType() == TVarType::varBoolean)
        return FValue.IntValue();
    if (FValue.VarType() == TVarType::varString) {
        bool ok = false;
        const qint64 v = FValue.TextValue().toLongLong(&ok);
        if (!ok)
            throw EConvertError(u"'%1' is not a valid integer value"_s.arg(FValue.TextValue()));
        return v;
    }
    // Float-like kinds round half away from zero: 2.5 gives 3, -2.5 gives -3. Currency reaches
    // here already divided by 10000.
    return qint64(std::llround(FValue.NumberAsDouble()));
}

double TMemoryDataField::AsFloat() const
{
    if (FValue.IsNullOrEmpty())
        return 0;
    if (FValue.VarType() == TVarType::varString) {
        bool ok = false;
        const double v = FValue.TextValue().toDouble(&ok);
        if (!ok)
            throw EConvertError(u"'%1' is not a valid floating point value"_s.arg(FValue.TextValue()));
        return v;
    }
    if (FValue.VarType() == TVarType::varBoolean)
        return FValue.BoolValue() ? 1 : 0;
    return FValue.NumberAsDouble();
}

bool TMemoryDataField::AsBoolean() const
{
    if (FValue.IsNullOrEmpty())
        return false;
    if (FValue.VarType() == TVarType::varString)
        return FValue.TextValue().compare(u"true"_s, Qt::CaseInsensitive) == 0;
    // Integers and Booleans test the stored integer; a varUnknown value has it at 0 and so reads
    // as false.
    return FValue.IsFloatLike() ? FValue.NumberAsDouble() != 0 : FValue.IntValue() != 0;
}

TMemoryDataSet::TMemoryDataSet(std::initializer_list<QPair<QString, TVariant>> AColumns)
{
    for (const auto &column : AColumns)
        SetField(column.first, column.second);
}

// A name that matches an existing column in any letter case replaces its value and keeps the first
// spelling and place; otherwise the column is appended. With duplicate names in the constructor's
// list, the later value wins.
void TMemoryDataSet::SetField(const QString &AFieldName, const TVariant &AValue)
{
    for (auto &column : FColumns) {
        if (column.first.compare(AFieldName, Qt::CaseInsensitive) == 0) {
            column.second.SetValue(AValue);
            return;
        }
    }
    FColumns.append({AFieldName, TMemoryDataField(AValue)});
}

// Linear scan, first match. The pointer refers into FColumns, so a later SetField that appends may
// move the column it points to.
const IDataField *TMemoryDataSet::FindField(const QString &AFieldName) const
{
    for (const auto &column : FColumns)
        if (column.first.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return &column.second;
    return nullptr;
}
