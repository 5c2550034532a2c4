/*
 * Declares the serializable fields of the company records and frees what they own:
 * TCompanyMetaValue deletes its data stream, TCompanyEditFormFull frees its two object arrays.
 * GetMetaValue scans the meta values in order and returns the first whose kind matches.
 */
#include "uRestObjects.Company.h"

using namespace Qt::StringLiterals;

SO_FIELDS(TCompanyBase, "uRestObjects.Company", SO_FIELD(FID, Serializable(), DBFieldName(u"ID"_s)),
          SO_FIELD(FCompanyName, Serializable(), DBFieldName(u"NAME"_s)))

SO_FIELDS(TCompanyMetaValue, "uRestObjects.Company", SO_FIELD(FValue, Serializable(), DBFieldName(u"TEXTVALUE"_s)),
          SO_FIELD(FKind, Serializable(), DBFieldName(u"KIND"_s)), SO_FIELD(FID, Serializable(), DBFieldName(u"ID"_s)),
          SO_FIELD(FData, Serializable()), SO_FIELD(FIgnore, Serializable()))

SO_FIELDS(TCompanyEditFormFull, "uRestObjects.Company", SO_FIELD(FMetaValues, Serializable()),
          SO_FIELD(FValueTypeCodelist, Serializable()))

TCompanyMetaValue::~TCompanyMetaValue()
{
    // FData is null when no stream was set, and deleting null does nothing.
    delete FData;
}

TCompanyEditFormFull::~TCompanyEditFormFull()
{
    FreeObjectArray(FMetaValues);
    FreeObjectArray(FValueTypeCodelist);
}

bool TCompanyEditFormFull::GetMetaValue(quint8 AKind, TCompanyMetaValue *&AMetaValue) const
{
    for (TCompanyMetaValue *metaValue : FMetaValues) {
        // Null entries are skipped; a kind above 255 can never match the quint8 AKind, while AKind
        // 103 finds the first entry of kind 103.
        if (metaValue && metaValue->Kind() == AKind) {
            AMetaValue = metaValue;
            return true;
        }
    }
    return false;
}
