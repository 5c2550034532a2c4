#pragma once

// One column of a record source, as the data layer reads it, with an in-memory implementation.

#include "DataTypes.h"

#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>

// One column of the current record of a record source (a dataset field or a database
// column). The data layer reads columns only through this interface.
class IDataField
{
public:
    virtual ~IDataField() = default;
    virtual bool IsNull() const = 0;
    // True for a column of Boolean kind.
    virtual bool IsBoolean() const = 0;
    // True for a column of text kind.
    virtual bool IsText() const = 0;
    virtual QString AsString() const = 0;
    virtual qint64 AsLargeInt() const = 0;
    virtual qint32 AsInteger() const = 0;
    virtual double AsFloat() const = 0;
    virtual Currency AsCurrency() const = 0;
    virtual TDateTime AsDateTime() const = 0;
    virtual bool AsBoolean() const = 0;
};

// An in-memory column holding one variant value; conversions follow the variant's kind.
class TMemoryDataField : public IDataField
{
public:
    TMemoryDataField() : FValue(TVariant::Null()) {}
    explicit TMemoryDataField(const TVariant &value) : FValue(value) {}
    void SetValue(const TVariant &value) { FValue = value; }
    const TVariant &Value() const { return FValue; }

    bool IsNull() const override { return FValue.IsNullOrEmpty(); }
    bool IsBoolean() const override { return FValue.VarType() == TVarType::varBoolean; }
    bool IsText() const override { return FValue.VarType() == TVarType::varString; }
    QString AsString() const override;
    qint64 AsLargeInt() const override;
    qint32 AsInteger() const override { return qint32(AsLargeInt()); }
    double AsFloat() const override;
    Currency AsCurrency() const override { return Currency::FromDouble(AsFloat()); }
    TDateTime AsDateTime() const override { return TDateTime(AsFloat()); }
    bool AsBoolean() const override;

private:
    TVariant FValue;
};

// A record source positioned on one record: its columns by name.
class IDataSet
{
public:
    virtual ~IDataSet() = default;
    // The column of that name, compared without letter case; nullptr when there is none.
    virtual const IDataField *FindField(const QString &AFieldName) const = 0;
};

// An in-memory record of named columns; a column set again keeps its place.
class TMemoryDataSet : public IDataSet
{
public:
    TMemoryDataSet() = default;
    TMemoryDataSet(std::initializer_list<QPair<QString, TVariant>> AColumns);
    void SetField(const QString &AFieldName, const TVariant &AValue);
    const IDataField *FindField(const QString &AFieldName) const override;

private:
    QList<QPair<QString, TMemoryDataField>> FColumns;
};
