#pragma once

// The company layout the main window shows: banner images and panel colour.

#include "Shared.Codes.h"
#include "uSOClasses.h"

class TCompanyBase : public TSerializableObject
{
    SO_CLASS(TCompanyBase, TSerializableObject)
public:
    SO_PROPERTY(ID, FID)
    SO_PROPERTY(CompanyName, FCompanyName)

private:
    VMNullable<qint64> FID;
    VMNullable<QString> FCompanyName;
};

// One layout value of the company: kinds 101 and 102 carry a banner image in Data, kind 103
// a colour text in Value.
class TCompanyMetaValue : public TSerializableObject
{
    SO_CLASS(TCompanyMetaValue, TSerializableObject)
public:
    TCompanyMetaValue() = default;
    ~TCompanyMetaValue() override;

    SO_PROPERTY(Value, FValue)
    SO_PROPERTY(Kind, FKind)
    SO_PROPERTY(ID, FID)
    SO_PROPERTY(Ignore, FIgnore)
    // Raw bytes, Base64 in JSON; owned, nil when the reply carries none.
    TSerializableStream *Data() const { return FData; }
    // A previous stream is freed.
    void SetData(std::unique_ptr<TSerializableStream> AValue) { SetOwned(FData, std::move(AValue)); }

private:
    VMNullable<QString> FValue;
    qint32 FKind = 0;
    VMNullable<qint64> FID;
    TSerializableStream *FData = nullptr;
    VMNullable<bool> FIgnore;
};

// Reply of GET "/company/editform": the company's layout settings.
class TCompanyEditFormFull : public TCompanyBase
{
    SO_CLASS(TCompanyEditFormFull, TCompanyBase)
public:
    TCompanyEditFormFull() = default;
    // Frees the meta values and the code-list entries.
    ~TCompanyEditFormFull() override;

    // Owned.
    SO_PROPERTY(MetaValues, FMetaValues)
    // Owned; read, not used by the client.
    SO_PROPERTY(ValueTypeCodelist, FValueTypeCodelist)

    // The first meta value of that kind, in array order; AMetaValue is written only when found.
    bool GetMetaValue(quint8 AKind, TCompanyMetaValue *&AMetaValue) const;

private:
    QList<TCompanyMetaValue *> FMetaValues;
    QList<TSOVMCode *> FValueTypeCodelist;
};
